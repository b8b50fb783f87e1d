#include "LookupDialogs.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"

#include <QApplication>

namespace zelto::lookup {

std::vector<QObject*> createLookupDialogs() {
    // Windows need a widget application; a headless program that loads the
    // module (batch printing) gets no dialogs rather than an abort.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    F_PesquisaGlobal = new TF_PesquisaGlobal();
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
    return {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report};
}

} // namespace zelto::lookup
