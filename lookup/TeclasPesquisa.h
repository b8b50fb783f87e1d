#pragma once
// The one key handling of the lookup dialogs of every generation: where the
// focus is, what keyAction (PesquisaCore.h) makes of the key under the
// generation's layout, and which of the dialog's handlers runs.
#include "PesquisaCore.h"

#include "platform/ui/ActionGuard.h"

#include <functional>

class QAction;
class QEvent;
class QObject;
class QKeyEvent;
class QWidget;

namespace zelto::lookup {

struct TeclasPesquisa {
    QWidget* painel = nullptr;            // the search panel (painelPesquisa)
    QWidget* caixa = nullptr;             // the search box (Word_Search)
    const QAction* pesquisar = nullptr;   // the search of the menu (Pesquisar1), F3
    std::function<void()> confirma;       // OK1Click
    std::function<void()> cancela;        // Cancela1Click
    std::function<void()> pesquisa;       // Pesquisar1Click
    std::function<void()> pesquisaEGrade; // search, then the grid takes the focus

    // Runs the key's handler; false when the key is none of the dialog's own
    // (the caller passes it on). `foco` is the dialog's focused widget.
    bool trata(const QKeyEvent& tecla, const QWidget* foco, const PesquisaLayout& layout) const;
    // The search box's keys, seen before the line edit takes them: only Enter
    // is the dialog's there (every other key types or edits). True when the
    // event was handled.
    bool trataNaCaixa(const QObject* alvo, const QEvent* evento,
                      const PesquisaLayout& layout) const;
};

// The keys of a lookup dialog of any generation: its panel, box and search
// item by their names, its handlers run as user actions, and its own "search,
// then the grid" (Pesquisar2Click or Localizar1Click, which guard themselves).
template <typename Dialogo>
TeclasPesquisa teclasDe(Dialogo& d, std::function<void()> pesquisaEGrade) {
    return TeclasPesquisa{d.painelPesquisa,
                          d.Word_Search,
                          d.Pesquisar1,
                          [&d] { ui::guarded([&] { d.OK1Click(); }); },
                          [&d] { ui::guarded([&] { d.Cancela1Click(); }); },
                          [&d] { ui::guarded([&] { d.Pesquisar1Click(); }); },
                          std::move(pesquisaEGrade)};
}

} // namespace zelto::lookup
