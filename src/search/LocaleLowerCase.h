#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>

// The system locale's lower-case mapping over narrow (UTF-8) text, covering all
// letters. Lines of plain ASCII take a byte-wise path when the locale maps A to Z
// onto a to z, which gives the same bytes far faster.
class LocaleLowerCase {
public:
    LocaleLowerCase();

    QByteArray lower(QByteArrayView text) const;

    // Each line lowered on its own, line ends kept, so line k of `lowered` is line k of `text` lowered.
    void lowerLines(QByteArrayView text, QByteArray &lowered) const;

private:
    void appendLowerLine(QByteArrayView line, QByteArray &lowered) const;

    QLocale locale_;
    bool asciiLettersPlain_;
};
