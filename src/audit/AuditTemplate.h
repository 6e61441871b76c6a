#pragma once

#include "audit/Expectation.h"

#include <QString>

#include <optional>
#include <vector>

// A rule as the audit lists it: in the analysis's table order.
struct AuditRule {
    QString name;
    std::optional<Expectation> expectation;
};

// A template read for the audit: its text (each worker reads its own rules
// from it), its name for reports, and its rules with their expectations.
struct AuditTemplate {
    QString name;
    QString text;
    std::vector<AuditRule> rules;  // the rules the analysis keeps, no more than its table holds

    int expectationCount() const;
};

// Reads the rules and the "EXPECT" lines of a template's text. An expectation
// line is a body line starting with "EXPECT" followed by its end, a blank or
// a comparison; it belongs to the nearest keyword line above it and must come
// after that rule's options, since it ends them. Throws AnalysisError naming
// the line for a malformed expectation, one above every rule, a second one
// for a rule, or one that cuts a rule's options short.
AuditTemplate ReadAuditTemplate(const QString &name, const QString &text);

// The same from a template file: the file's name becomes the template's.
AuditTemplate ReadAuditTemplateFile(const QString &path);
