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
    ReadScriptTemplate(templatePath);
    QStringList alternatives;
    for (int k = 0; k < KeywordCount; ++k) {
        const Keyword &keyword = *KeywordTable[k];
        alternatives << (keyword.Expression.isEmpty() ? QRegularExpression::escape(keyword.Name) : keyword.Expression);
    }
    ResetKeywordTable();
    return alternatives.join(u'|').toStdString();
}
