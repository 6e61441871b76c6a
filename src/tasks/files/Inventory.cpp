/*
 * Turns CSV bytes into a header row and data rows, or into one line saying what is wrong. The
 * bytes are decoded as a whole, then CsvReader walks the text once, its methods sharing a
 * position, a row count and a line count. A fault at any depth is thrown as Malformed, and
 * ParseInventory catches it and returns its text.
 */
#include "tasks/files/Inventory.h"

#include <QStringDecoder>

namespace {

// Ends the parse with what is wrong.
struct Malformed {
    QString problem;
};

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The decoded text, or the first line that is not UTF-8.
QString Decoded(const QByteArray &text)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(text);
    if (!decoder.hasError())
        return decoded;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QStringDecoder line(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding happens as the result becomes a string.
        const QString decodedLine = line(lines[index]);
        if (line.hasError())
            throw Malformed{
                QStringLiteral("line %1 is not UTF-8 text: save the inventory as UTF-8 CSV").arg(index + 1)};
    }
    throw Malformed{QStringLiteral("the inventory is not UTF-8 text: save it as UTF-8 CSV")};
}

class CsvReader {
public:
    explicit CsvReader(QString text) : text_(std::move(text))
    {
        // A byte order mark left in would become part of the first column's name.
        if (text_.startsWith(QChar(0xFEFF)))
            pos_ = 1;
    }

    bool atEnd() const { return pos_ >= text_.size(); }

    // The next row; an empty line gives one empty cell.
    InventoryRow row()
    {
        // Number and line are fixed before the cells are read, so a row is named by where it
        // starts. Empty lines use up numbers too, as ParseInventory drops them only afterwards.
        InventoryRow row{++rowNumber_, line_, {}};
        for (;;) {
            row.cells += cell(row);
            if (atEnd())
                return row;
            // cell() stops at a comma, a line end or the text's end, so what is no comma here ends
            // the row. A comma as the last character gives one more, empty cell.
            const QChar c = text_[pos_];
            if (c == QLatin1Char(',')) {
                ++pos_;
                continue;
            }
            lineEnd();
            return row;
        }
    }

private:
    void lineEnd()
    {
        if (text_[pos_] == QLatin1Char('\r') && pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('\n'))
            ++pos_;
        ++pos_;
        ++line_;
    }

    void skipBlanks()
    {
        while (!atEnd() && IsBlank(text_[pos_]))
            ++pos_;
    }

    QString cell(const InventoryRow &row)
    {
        skipBlanks();
        if (!atEnd() && text_[pos_] == QLatin1Char('"'))
            return quotedCell(row);
        const qsizetype start = pos_;
        while (!atEnd() && text_[pos_] != QLatin1Char(',') && !IsLineEnd(text_[pos_]))
            ++pos_;
        const QString cell = text_.mid(start, pos_ - start).trimmed();
        if (cell.contains(QLatin1Char('"')))
            throw Malformed{RowName(row) + QStringLiteral(": cell %1 holds a \" but does not start with one: write the "
                                                          "cell in double quotes, with \"\" for each quote in it")
                                               .arg(row.cells.size() + 1)};
        return cell;
    }

    QString quotedCell(const InventoryRow &row)
    {
        QString cell;
        for (++pos_;; ++pos_) {
            if (atEnd())
                throw Malformed{RowName(row) + QStringLiteral(": the \" that opens cell %1 is never closed")
                                                   .arg(row.cells.size() + 1)};
            const QChar c = text_[pos_];
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "a ""b""" reads as a "b". The loop's own step
                // passes the second quote; the break below skips that step, so the closing quote
                // is passed by hand.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++pos_;
                    continue;
                }
                ++pos_;
                break;
            }
            // A "\r\n" is counted once, at its "\n".
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (pos_ + 1 == text_.size()
                                                                      || text_[pos_ + 1] != QLatin1Char('\n'))))
                ++line_;
            cell += c;
        }
        skipBlanks();
        if (!atEnd() && text_[pos_] != QLatin1Char(',') && !IsLineEnd(text_[pos_]))
            throw Malformed{RowName(row) + QStringLiteral(": cell %1 goes on after its closing \": write a quote "
                                                          "inside the quotes as \"\"")
                                               .arg(row.cells.size() + 1)};
        return cell;
    }

    QString text_;
    qsizetype pos_ = 0;
    int rowNumber_ = 0;
    int line_ = 1;
};

// Blanks alone or a bare "" count as empty too; a lone comma gives two cells and does not.
bool IsEmptyLine(const InventoryRow &row)
{
    return row.cells.size() == 1 && row.cells.front().isEmpty();
}

}  // namespace

std::variant<InventoryTable, QString> ParseInventory(const QByteArray &text)
{
    try {
        CsvReader reader(Decoded(text));
        InventoryTable table;
        while (!reader.atEnd()) {
            InventoryRow row = reader.row();
            if (IsEmptyLine(row))
                continue;
            // Each row read has at least one cell, so an empty list means no header was taken yet.
            if (table.header.cells.isEmpty())
                table.header = row;
            else
                table.rows += row;
        }
        if (table.header.cells.isEmpty())
            return QStringLiteral("the inventory is empty: its first row names the columns");
        return table;
    } catch (const Malformed &malformed) {
        return malformed.problem;
    }
}

QString RowName(const InventoryRow &row)
{
    if (row.line == row.number)
        return QStringLiteral("row %1").arg(row.number);
    return QStringLiteral("row %1 (line %2)").arg(row.number).arg(row.line);
}
