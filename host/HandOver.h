#pragma once
// The rows through which the host hands its connection parameters to the
// module (zelto.zelto_session, names beginning with "*BDE*"). The password is
// never handed over: the module runs on the host's session and needs none.
#include "platform/db/Connection.h"

#include <QString>
#include <utility>
#include <vector>

namespace zelto::host {

using Parameter = std::pair<QString, QString>; // name, value

std::vector<Parameter> handOverParameters(const QString& serverName, const QString& userName,
                                          int language, int defaultCompany);
void writeHandOverRows(db::Connection& session, const std::vector<Parameter>& parameters);

} // namespace zelto::host
