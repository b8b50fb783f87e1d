/*
 * Turns the login's settings into name and value pairs and inserts them, numbered, into
 * zelto.zelto_session through the session the caller passes in.
 */
#include "HandOver.h"

namespace zelto::host {

std::vector<Parameter> handOverParameters(const QString& serverName, const QString& userName,
                                          int language, int defaultCompany) {
    return {
        {QStringLiteral("SERVER NAME"), serverName},
        {QStringLiteral("USER NAME"), userName},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(defaultCompany)},
    };
}

void writeHandOverRows(db::Connection& session, const std::vector<Parameter>& parameters) {
    // The counter is raised before use, so n_value starts at 1 and follows the vector's order:
    // SERVER NAME gets 1, DEFAULT COMPANY 5. Each call counts from 1 again and only inserts, so
    // nothing here replaces rows already in the table.
    int order = 0;
    for (const auto& [name, value] : parameters) {
        session.execute(QStringLiteral("insert into zelto.zelto_session (name, c_value, n_value) "
                                       "values (:name, :valor, :ordem)"),
                        {db::Param{QStringLiteral("name"), db::ParamType::Text,
                                   Variant(QStringLiteral("*BDE*") + name)},
                         db::Param{QStringLiteral("valor"), db::ParamType::Text, Variant(value)},
                         db::Param{QStringLiteral("ordem"), db::ParamType::Integer,
                                   Variant::fromInt64(++order)}});
    }
}

} // namespace zelto::host
