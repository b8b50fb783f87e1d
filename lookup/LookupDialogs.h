#pragma once
// The module-wide lookup dialogs, created at the library's start in the
// suite's order: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
// F_PesquisaGlobal5Report. None is shown when created; each clears its global
// reference when destroyed.
#include <QObject>
#include <vector>

namespace zelto::lookup {

// Creates the four dialogs and sets their references; returns them in order
// (none without a widget application).
std::vector<QObject*> createLookupDialogs();

} // namespace zelto::lookup
