/*
 * Turns a key press into at most one handler call. trata classifies the focus and runs what
 * keyAction picks; trataNaCaixa lets only Enter from the search box through to it. True means the
 * key is consumed.
 */
#include "TeclasPesquisa.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace zelto::lookup {

bool TeclasPesquisa::trata(const QKeyEvent& tecla, const QWidget* foco,
                           const PesquisaLayout& layout) const {
    // The box is tested before the panel, so one lying inside the panel still counts as SearchBox;
    // without focus it is Elsewhere.
    const KeyFocus onde = foco && foco == caixa                          ? KeyFocus::SearchBox
                          : foco && painel && painel->isAncestorOf(foco) ? KeyFocus::SearchPanel
                                                                         : KeyFocus::Elsewhere;
    switch (keyAction(tecla.key(), onde, pesquisar && pesquisar->isEnabled(), layout)) {
    case KeyAction::SearchThenGrid:
        pesquisaEGrade();
        return true;
    case KeyAction::Confirm:
        confirma();
        return true;
    case KeyAction::Cancel:
        cancela();
        return true;
    case KeyAction::Search:
        pesquisa();
        return true;
    // Consumed with no handler run, whereas Pass hands the key back.
    case KeyAction::Ignore:
        return true;
    case KeyAction::Pass:
        break;
    }
    return false;
}

bool TeclasPesquisa::trataNaCaixa(const QObject* alvo, const QEvent* evento,
                                  const PesquisaLayout& layout) const {
    if (alvo != caixa || evento->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<const QKeyEvent*>(evento);
    return (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
           trata(*tecla, caixa, layout);
}

} // namespace zelto::lookup
