#pragma once

#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"

#include <QRegularExpression>
#include <QStringList>

#include <string>

// The yardstick's pattern: the template's expressions joined by "|" (a rule
// without one by its name), for one `grep -P` over the same text.
inline std::string JoinedTemplateExpressions(const QString &templatePath)
{
    const KeywordRules rules = ReadScriptTemplate(templatePath);
    QStringList alternatives;
    for (const Keyword &keyword : rules.KeywordTable())
        alternatives << (keyword.Expression.isEmpty() ? QRegularExpression::escape(keyword.Name) : keyword.Expression);
    return alternatives.join(u'|').toStdString();
}
