#include "DatabaseError.h"

#include <QRegularExpression>

namespace zelto::db {

DatabaseError::DatabaseError(const QString& serverText)
    : std::runtime_error(serverText.toStdString()), text_(serverText) {
    static const QRegularExpression re(QStringLiteral("^ORA-(\\d{5})"));
    const auto m = re.match(serverText);
    if (m.hasMatch())
        oraCode_ = m.captured(1).toInt();
}

QString oraText(int code, const QString& text) {
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

} // namespace zelto::db
