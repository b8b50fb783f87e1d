#pragma once
// The suite's picture set: simple line drawings, one style for every screen,
// kept as resources under ":/icons" (one SVG file each).
#include <QIcon>
#include <QString>

namespace zelto::ui {

// The picture of that name ("sair", "imprime", ...); an empty icon when there is none.
QIcon icone(const QString& name);

} // namespace zelto::ui
