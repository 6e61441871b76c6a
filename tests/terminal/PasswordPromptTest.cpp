/*
 * Feeds one line of terminal text at a time to EndsLikePasswordPrompt and compares the answer with
 * the one in the table row. The rows show the rules it has to keep: letter case and a blank after
 * the colon make no difference, while a secret word with more text behind it, or an empty line, is
 * no prompt.
 */
#include "terminal/PasswordPrompt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PromptCase {
    const char *name;
    const char *line;
    bool secret;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const PromptCase &c, std::ostream *out)
{
    *out << c.name;
}

class PasswordPrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PasswordPrompts, AreToldFromOtherLines)
{
    EXPECT_EQ(EndsLikePasswordPrompt(QString::fromUtf8(GetParam().line)), GetParam().secret);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PasswordPrompts,
    ::testing::Values(PromptCase{"CiscoPassword", "Password: ", true},
                      PromptCase{"LowerCase", "password:", true},
                      PromptCase{"UpperCase", "ENTER PASSWORD:", true},
                      PromptCase{"SudoPrompt", "[sudo] password for admin: ", true},
                      PromptCase{"KeyPassphrase", "Enter passphrase for key '/root/.ssh/id_rsa': ", true},
                      PromptCase{"Pin", "Token PIN:", true},
                      PromptCase{"UserName", "Username: ", false},
                      PromptCase{"Prompt", "ber-core-rtr01#", false},
                      PromptCase{"PasswordNotAtTheEnd", "password: changed", false},
                      PromptCase{"Empty", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
