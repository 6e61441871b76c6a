/*
 * Reads a template task file, fills its placeholders from one row of cells, and writes the result
 * as task file text. ReadTaskTemplate stops at the first syntax problem, but gathers the problems
 * of keys, values and placeholders before it gives up. FillTemplate and TaskFileTextOf do no
 * checks of their own: they work on maps in QSettings' key form, the first replacing placeholders,
 * the second ordering and escaping.
 */
#include "tasks/files/TaskTemplate.h"

#include "tasks/files/TaskFile.h"
#include "tasks/files/TaskFileSyntax.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

const QString TargetKey = QStringLiteral("Task/Target");
const QString MailToKey = QStringLiteral("Alarm/MailTo");
const QLatin1String PlaceholderStart("${");
const QStringList GroupOrder{QStringLiteral("Task"), QStringLiteral("Schedule"), QStringLiteral("Alarm"),
                             QStringLiteral("Dialogue")};

// Each placeholder of `value`, or why one is not.
QStringList Placeholders(const QString &key, const QString &value, QStringList &problems)
{
    QStringList names;
    // Steps past the "${" only, so a second "${" inside an odd name is looked at as well.
    for (qsizetype start = value.indexOf(PlaceholderStart); start >= 0;
         start = value.indexOf(PlaceholderStart, start + 2)) {
        const qsizetype end = value.indexOf(QLatin1Char('}'), start);
        if (end < 0) {
            problems += SettingsKeyName(key) + QStringLiteral(" holds \"${\" without its closing \"}\"");
            break;
        }
        // For "x${Name}" start is 1 and end is 7, so mid(3, 4) gives "Name".
        const QString name = value.mid(start + 2, end - start - 2);
        if (!PlaceholderNames().contains(name))
            problems += SettingsKeyName(key) + QStringLiteral(" uses ${%1}, which is none of ${%2}")
                                                   .arg(name, PlaceholderNames().join(QStringLiteral("}, ${")));
        else
            names += name;
    }
    return names;
}

// Where a dialogue key stands: "size" first, then line by line, the expect
// string, the send string, whether it is a password.
std::pair<int, int> DialogueOrder(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {0, 0};
    static const QStringList lineOrder{QStringLiteral("Expect"), QStringLiteral("Send"), QStringLiteral("Secret")};
    return {parts[1].toInt(), static_cast<int>(lineOrder.indexOf(parts[2]))};
}

}  // namespace

const QStringList &PlaceholderNames()
{
    static const QStringList names{QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("User"),
                                   QStringLiteral("Password"), QStringLiteral("Enable")};
    return names;
}

std::variant<TaskTemplate, QStringList> ReadTaskTemplate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList{QStringLiteral("the template can not be read: ") + file.errorString()};
    // Comes before QSettings reads the file, since QSettings would silently drop or change what
    // this check names.
    if (const auto problem = TaskFileSyntaxProblem(file.readAll()))
        return QStringList{*problem};
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return QStringList{QStringLiteral("the template is not in QSettings' INI format")};

    TaskTemplate read;
    QStringList problems;
    for (const QString &key : settings.allKeys()) {
        if (!IsTaskFileKey(key)) {
            problems += SettingsKeyName(key) + QStringLiteral(" is not a key of a task file");
            continue;
        }
        const QVariant value = settings.value(key);
        // QSettings reads an unquoted value with commas as a list; only MailTo is one.
        if (value.typeId() == QMetaType::QStringList && key != MailToKey) {
            problems += SettingsKeyName(key) + QStringLiteral(" holds a comma outside double quotes, which would "
                                                              "make it a list: write the value in double quotes");
            continue;
        }
        // An unquoted "a,b" arrives as a list of two; joining it gives back "a,b".
        const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                      : value.toString();
        read.values.insert(key, text);
        // The inner lookup returns the key recorded earlier, if there is one, so a later use of
        // the same name does not replace it.
        for (const QString &name : Placeholders(key, text, problems))
            read.placeholders.insert(name, read.placeholders.value(name, key));
    }
    // A missing Target counts as ${Address}. One skipped above for its comma gets the default too,
    // but its problem still fails the reading.
    const QString target = read.values.value(TargetKey, QStringLiteral("${Address}"));
    if (!target.contains(PlaceholderStart))
        problems += SettingsKeyName(TargetKey) + QStringLiteral(" names no placeholder, so every device would be "
                                                                "backed up from one target: write ${Address}");
    read.values.insert(TargetKey, target);
    // A default Target did not pass through the loop, so Address is entered here; a key already
    // recorded for it stays.
    read.placeholders.insert(QStringLiteral("Address"), read.placeholders.value(QStringLiteral("Address"), TargetKey));
    if (!problems.isEmpty())
        return problems;
    return read;
}

QMap<QString, QString> FillTemplate(const TaskTemplate &taskTemplate, const QHash<QString, QString> &cells)
{
    QMap<QString, QString> filled;
    for (auto value = taskTemplate.values.cbegin(); value != taskTemplate.values.cend(); ++value) {
        QString text;
        const QString &from = value.value();
        // What stands in `from` before this index has been copied or replaced. The search goes on
        // in `from`, not in the filled text, which is why a cell's own "${" is left alone. For
        // "ssh-${Name}-x" and the cell "r1", start is 4, end 10 and done 11, and the result is
        // "ssh-r1-x".
        qsizetype done = 0;
        for (qsizetype start = from.indexOf(PlaceholderStart); start >= 0;
             start = from.indexOf(PlaceholderStart, done)) {
            const qsizetype end = from.indexOf(QLatin1Char('}'), start);
            // A name without a cell becomes empty text. The closing "}" must exist, which
            // ReadTaskTemplate has made sure of.
            text += from.mid(done, start - done) + cells.value(from.mid(start + 2, end - start - 2));
            done = end + 1;
        }
        filled.insert(value.key(), text + from.mid(done));
    }
    return filled;
}

QByteArray TaskFileTextOf(const QMap<QString, QString> &values)
{
    QByteArray text;
    // A key outside these four groups is not written.
    for (const QString &group : GroupOrder) {
        QStringList keys;
        for (const QString &key : values.keys())
            if (key.startsWith(group + QLatin1Char('/')))
                keys += key;
        if (keys.isEmpty())
            continue;
        // The other groups keep the sorted order of the map.
        if (group == QLatin1String("Dialogue"))
            std::sort(keys.begin(), keys.end(),
                      [](const QString &a, const QString &b) { return DialogueOrder(a) < DialogueOrder(b); });
        if (!text.isEmpty())
            text += '\n';
        text += '[' + group.toUtf8() + "]\n";
        // QSettings joins nested keys with "/", the file with "\": "Dialogue/3/Send" is written as
        // "3\Send".
        for (const QString &key : keys)
            text += key.mid(group.size() + 1).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8() + '='
                    + TaskFileValue(values.value(key)) + '\n';
    }
    return text;
}
