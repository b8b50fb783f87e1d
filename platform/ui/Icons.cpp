/*
 * Builds an icon from a bare picture name after checking that its resource exists.
 */
#include "Icons.h"

#include <QFile>

namespace zelto::ui {

QIcon icone(const QString& name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

} // namespace zelto::ui
