/*
 * Collects the balance sheet's filters on screen and sends the resulting run to the preview, the
 * printer or an export file. The constructor builds the controls and sets the texts of the two
 * company queries; FormShow opens them, and until then the company lists are empty and their keys
 * read as 0. Preview, print and export all go through prepara(), which copies the controls into a
 * FiltrosBalanco and has relatorio_ open the statement, or warns and aborts. The devices then read
 * that statement from relatorio_, while ppReportBeforePrint supplies the header texts.
 */
#include "U_RBalancoPatrimonialFinanceiro.h"

#include "PlanilhaBalanco.h"
#include "U_DetalhesBalanco.h"

#include "session/U_ZELTO.h"

#include "forms/U_Preview.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

namespace zelto::balanco {

TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro = nullptr;

namespace {

// The lookup's statement in its four pieces; the company filter goes between
// the first and the second. The blanks are part of the suite's text.
const char* const kPesquisaAlmoxarifado1 =
    "  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                "
    "from(select codigo_almoxarifado                  ,   nome                                 "
    ",   ativo                               from zelto_mat.almoxarifado             where "
    "zelto.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 from "
    "zelto.clausula_in c where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)     "
    "      ";
// The first piece ends inside the where clause, and both the company filter and this piece start
// with "and", so the text joins correctly with or without the filter.
const char* const kPesquisaAlmoxarifado2 = "          and ativo  = 1    ";
const char* const kPesquisaAlmoxarifado3 = "         order by codigo_almoxarifado asc ";
// Closes the parenthesis opened by "from(" in the first piece, so the filter and the order by act
// inside the subquery, on the table's own columns.
const char* const kPesquisaAlmoxarifado4 = "       )tmp  ";

QStringList linhasDe(const QString& sql) {
    return sql.split(QLatin1Char('\n'));
}

// The lines of a memo as the suite's memo gives them.
QStringList linhasDoMemo(const QPlainTextEdit* memo) {
    // One entry per text block, inner empty lines included: "1", line break, "2", line break gives
    // three blocks, and dropping the empty last one leaves "1" and "2".
    QStringList out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    // A memo whose text ends with a line break has no last, empty line.
    if (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    // An empty memo still has one empty block, which must come out as no codes rather than one
    // blank code. A memo holding a single line break passes both steps: two empty blocks, then
    // one, then none.
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

} // namespace

TF_RBalancoPatrimonialFinanceiro::TF_RBalancoPatrimonialFinanceiro(QWidget* parent)
    : forms::TF_Print_Form5(parent), Q_Empresa(QStringLiteral("Data_Base")),
      Q_EmpresaLocal(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_RBalancoPatrimonialFinanceiro"));
    // Only the statements' texts are set here; FormShow opens the queries, so building the form
    // does not run them.
    Q_Empresa.setSql(linhasDe(sqlEmpresa()));
    Q_EmpresaLocal.setSql(linhasDe(sqlEmpresaLocal()));
    buildControls();
    // Must follow buildControls(): retranslateUi() returns early while lblEmpresaLocal is null,
    // which would leave this form's labels without text.
    retranslateUi();
    B_Exportar->show(); // this report exports
    relatorio_.setAntesDeImprimir([this](BalancoCabecalho& c) { ppReportBeforePrint(c); });
    // A detail line of the preview opens the documents behind it, with the
    // filters of the run the preview shows.
    PreviewLinhaDetalhe = [this](int row) {
        // The details window belongs to the preview when there is one, so that it stands over it.
        // A viewer set through setVisualizacao may leave F_Preview null, and then the form is the
        // parent.
        mostraDetalhes(forms::F_Preview ? static_cast<QWidget*>(forms::F_Preview) : this,
                       Qr_Relatorio(), row, relatorio_.filtros(), ppReport().locale());
    };
}

// Clears the global pointer only if it still points here, so destroying one form does not erase a
// pointer to another.
TF_RBalancoPatrimonialFinanceiro::~TF_RBalancoPatrimonialFinanceiro() {
    if (F_RBalancoPatrimonialFinanceiro == this)
        F_RBalancoPatrimonialFinanceiro = nullptr;
}

void TF_RBalancoPatrimonialFinanceiro::buildControls() {
    // Client area 542 by 289, the printing base form's toolbar band included.
    resize(542, 289);
    QWidget* p = clientArea();
    const int x = 120; // left edge of the controls; the labels end before it
    const int w = 404;
    // Makes a right-aligned label for the row at y. It spans 8 to 114, just short of the controls'
    // left edge at 120.
    auto rotulo = [p](int y) {
        auto* l = new QLabel(p);
        l->setGeometry(8, y, 106, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Rows advance by 30: 14, 44, 74, 104 and 134. The memo on the last row is 84 high and so ends
    // at 218, within the 289 of the client area.
    int y = 14;
    lblEmpresaLocal = rotulo(y);
    cbxEmpresaLocal = new QComboBox(p);
    cbxEmpresaLocal->setObjectName(QStringLiteral("cbxEmpresaLocal"));
    cbxEmpresaLocal->setGeometry(x, y, w, 22);

    y += 30;
    lblEmpresa = rotulo(y);
    cbxEmpresa = new QComboBox(p);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    cbxEmpresa->setGeometry(x, y, w, 22);

    y += 30;
    lblPeriodo = rotulo(y);
    Edt_DataInicio = new ui::MaskedDateEdit(p);
    Edt_DataInicio->setObjectName(QStringLiteral("Edt_DataInicio"));
    Edt_DataInicio->setGeometry(x, y, 90, 22);
    lblPeriodoA = new QLabel(p);
    lblPeriodoA->setGeometry(x + 90, y, 22, 22);
    lblPeriodoA->setAlignment(Qt::AlignCenter);
    Edt_DataFim = new ui::MaskedDateEdit(p);
    Edt_DataFim->setObjectName(QStringLiteral("Edt_DataFim"));
    Edt_DataFim->setGeometry(x + 112, y, 90, 22);

    y += 30;
    lblDataBase = rotulo(y);
    Edt_DataBase = new ui::MaskedDateEdit(p);
    Edt_DataBase->setObjectName(QStringLiteral("Edt_DataBase"));
    Edt_DataBase->setGeometry(x, y, 90, 22);

    y += 30;
    lblAlmoxarifado = rotulo(y);
    MAlmoxarifado = new QPlainTextEdit(p);
    MAlmoxarifado->setObjectName(QStringLiteral("MAlmoxarifado"));
    MAlmoxarifado->setGeometry(x, y, 80, 84);
    MAlmoxarifado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MAlmoxarifado->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of typing a tab character, which would end up
    // inside a stock location's code.
    MAlmoxarifado->setTabChangesFocus(true);

    Btn_PesquisaAlmoxarifado = new QToolButton(p);
    Btn_PesquisaAlmoxarifado->setObjectName(QStringLiteral("Btn_PesquisaAlmoxarifado"));
    Btn_PesquisaAlmoxarifado->setGeometry(x + 84, y, 20, 20);
    Btn_PesquisaAlmoxarifado->setAutoRaise(true);
    // The button takes no keyboard focus, which is why the tab order below goes from the memo
    // straight to the check box.
    Btn_PesquisaAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    Btn_PesquisaAlmoxarifado->setIcon(ui::icone(QStringLiteral("localizar")));
    Btn_PesquisaAlmoxarifado->setIconSize(QSize(16, 16));
    connect(Btn_PesquisaAlmoxarifado, &QToolButton::clicked, this, [this] {
        ui::guarded([&] { Btn_PesquisaAlmoxarifadoClick(Btn_PesquisaAlmoxarifado); });
    });

    ChkBxOcultarSaldoZero = new QCheckBox(p);
    ChkBxOcultarSaldoZero->setObjectName(QStringLiteral("ChkBxOcultarSaldoZero"));
    ChkBxOcultarSaldoZero->setGeometry(x + 120, y, 260, 22);

    // Qt places the second control of each pair right after the first, so every call starts with
    // the control the previous one ended on. Keep the calls in this order when adding a control.
    setTabOrder(cbxEmpresaLocal, cbxEmpresa);
    setTabOrder(cbxEmpresa, Edt_DataInicio);
    setTabOrder(Edt_DataInicio, Edt_DataFim);
    setTabOrder(Edt_DataFim, Edt_DataBase);
    setTabOrder(Edt_DataBase, MAlmoxarifado);
    setTabOrder(MAlmoxarifado, ChkBxOcultarSaldoZero);
}

void TF_RBalancoPatrimonialFinanceiro::retranslateUi() {
    forms::TF_Print_Form5::retranslateUi();
    if (!lblEmpresaLocal)
        return; // the base form's own first call, before the filters exist
    setWindowTitle(tr("Balanço Patrimonial (Financeiro)"));
    lblEmpresaLocal->setText(tr("Empresa Local"));
    lblEmpresa->setText(tr("Empresa"));
    lblPeriodo->setText(tr("Período Emissão"));
    lblPeriodoA->setText(tr("a"));
    lblDataBase->setText(tr("Data Base"));
    lblAlmoxarifado->setText(tr("Almoxarifado"));
    Btn_PesquisaAlmoxarifado->setToolTip(tr("Consulta ..."));
    ChkBxOcultarSaldoZero->setText(tr("Ocultar Contas com Saldo Zero"));
}

// Refills a list from an open query, clearing it first so that showing the form again does not
// duplicate rows. The key is stored as the row's data through asFloat(), and the select methods
// look it up as a double.
void TF_RBalancoPatrimonialFinanceiro::fillList(QComboBox* list, db::Query& query) {
    list->clear();
    for (query.first(); !query.eof(); query.next())
        list->addItem(query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                      query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

void TF_RBalancoPatrimonialFinanceiro::FormShow(QObject* sender) {
    forms::TF_Print_Form5::FormShow(sender);
    const DateTime hoje = DateTime::fromDate(QDate::currentDate());
    Edt_DataInicio->setDate(hoje);
    Edt_DataFim->setDate(hoje);
    Edt_DataBase->setDate(hoje);

    Q_Empresa.close();
    Q_Empresa.open();
    fillList(cbxEmpresa, Q_Empresa);
    // Qt selects the first row as soon as an empty combo box receives one. When the session's
    // company is not in the list, the selection is therefore cleared explicitly; otherwise the
    // first company would be filtered by without the user choosing it.
    const Variant atual = session::EmpresaAtual();
    if (!selecionaEmpresa(atual.isNull() || atual.isEmpty() ? -1 : atual.toDouble()))
        cbxEmpresa->setCurrentIndex(-1);

    Q_EmpresaLocal.close();
    Q_EmpresaLocal.open();
    fillList(cbxEmpresaLocal, Q_EmpresaLocal);
    // The result is ignored here: when no row has key 0, the first row, selected by Qt during
    // filling, stays current.
    selecionaEmpresaLocal(0);
}

// An unknown key leaves the current selection as it was; the caller decides what to do with the
// false result.
bool TF_RBalancoPatrimonialFinanceiro::selecionaEmpresa(double codigo) {
    const int i = cbxEmpresa->findData(codigo);
    if (i >= 0)
        cbxEmpresa->setCurrentIndex(i);
    return i >= 0;
}

bool TF_RBalancoPatrimonialFinanceiro::selecionaEmpresaLocal(double codigo) {
    const int i = cbxEmpresaLocal->findData(codigo);
    if (i >= 0)
        cbxEmpresaLocal->setCurrentIndex(i);
    return i >= 0;
}

// A 0 can mean no selection or a row whose key is 0; callers cannot tell the two apart.
double TF_RBalancoPatrimonialFinanceiro::chaveEmpresa() const {
    return cbxEmpresa->currentIndex() < 0 ? 0 : cbxEmpresa->currentData().toDouble();
}

double TF_RBalancoPatrimonialFinanceiro::chaveEmpresaLocal() const {
    return cbxEmpresaLocal->currentIndex() < 0 ? 0 : cbxEmpresaLocal->currentData().toDouble();
}

QString TF_RBalancoPatrimonialFinanceiro::sqlPesquisaAlmoxarifado(double codigoEmpresa) {
    // Fifteen significant digits keep long keys in plain notation: 1234567 stays "1234567", where
    // the default six digits would give "1.23457e+06".
    const QString filtro = codigoEmpresa != 0 ? QStringLiteral(" and  codigo_empresa = ") +
                                                    QString::number(codigoEmpresa, 'g', 15)
                                              : QString();
    return QString::fromUtf8(kPesquisaAlmoxarifado1) + filtro +
           QString::fromUtf8(kPesquisaAlmoxarifado2) + QString::fromUtf8(kPesquisaAlmoxarifado3) +
           QString::fromUtf8(kPesquisaAlmoxarifado4);
}

// The memo's codes are written before the lookup runs because its statement excludes the numbers
// found in zelto.clausula_in under key 1. They are written, and the memo focused, even when no
// lookup has been set.
void TF_RBalancoPatrimonialFinanceiro::Btn_PesquisaAlmoxarifadoClick(QObject*) {
    // The codes already chosen, so the lookup leaves them out.
    RelatorioBalanco::gravaAlmoxarifados(linhasDoMemo(MAlmoxarifado));
    MAlmoxarifado->setFocus();
    if (!pesquisa_)
        return;
    const Variant escolhido =
        pesquisa_(sqlPesquisaAlmoxarifado(chaveEmpresa()), 1, 1, 1, QStringLiteral("Código"));
    if (escolhido.isNull() || escolhido.isEmpty())
        return;
    // The chosen code goes on a line of its own, with a break added only where one is missing: "1"
    // plus 5 becomes "1", break, "5", and an empty memo becomes just "5".
    QString texto = MAlmoxarifado->toPlainText();
    if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
        texto += QLatin1Char('\n');
    texto += escolhido.toString();
    MAlmoxarifado->setPlainText(texto);
    // setPlainText() puts the cursor back at the start, so it is moved to the end for typing to
    // continue after the new code.
    MAlmoxarifado->moveCursor(QTextCursor::End);
}

FiltrosBalanco TF_RBalancoPatrimonialFinanceiro::filtros() const {
    FiltrosBalanco f;
    f.codigoEmpresa = chaveEmpresa();
    f.codigoEmpresaLocal = chaveEmpresaLocal();
    f.dataInicial = Edt_DataInicio->date();
    f.dataFinal = Edt_DataFim->date();
    f.dataBase = Edt_DataBase->date();
    f.almoxarifados = linhasDoMemo(MAlmoxarifado);
    f.ocultarSaldoZero = ChkBxOcultarSaldoZero->isChecked();
    return f;
}

void TF_RBalancoPatrimonialFinanceiro::B_ImprimeClick(QObject* sender) {
    // The sender must be passed on unchanged: B_VisualizaClick prints only when it is B_Imprime
    // and shows the preview for any other value, null included.
    B_VisualizaClick(sender); // the form binds both report buttons to one handler
}

void TF_RBalancoPatrimonialFinanceiro::prepara() {
    try {
        // Declared inside the try so that it is destroyed before the catch block runs, and the
        // warning does not appear under the busy pointer.
        ui::BusyCursor busy;
        relatorio_.prepara(filtros());
    } catch (const FiltroRecusado& recusa) {
        // The period's warning has no owner, as ValidaPeriodo shows it; the
        // stock locations' warning stands over the form.
        QWidget* campo = MAlmoxarifado;
        if (recusa.campo() == CampoBalanco::DataInicial)
            campo = Edt_DataInicio;
        else if (recusa.campo() == CampoBalanco::DataFinal)
            campo = Edt_DataFim;
        ui::showWarning(recusa.campo() == CampoBalanco::Almoxarifado ? window() : nullptr,
                        recusa.mensagem());
        // The refused field gets the focus before the abort, since nothing after the abort is
        // meant to run. Both callers use the report right after prepara() without checking a
        // result, so a refusal must not end in a normal return.
        campo->setFocus();
        ui::abortSilently();
    }
}

void TF_RBalancoPatrimonialFinanceiro::B_ExportarClick(QObject* sender) {
    forms::TF_Print_Form5::B_ExportarClick(sender);
    // Has to come before the export dialog, because the sheet writer and the report passed below
    // both work on the statement opened here.
    prepara();
    exportar_relatorio(&Qr_Relatorio(), &ppReport(), Qr_Relatorio().fieldCount(),
                       [this](xlsx::Sheet& sheet) {
                           escrevePlanilhaBalanco(sheet, relatorio_.linhas(),
                                                  relatorio_.layout().cabecalhoPreenchido());
                       });
}

void TF_RBalancoPatrimonialFinanceiro::B_VisualizaClick(QObject* sender) {
    forms::TF_Print_Form5::B_VisualizaClick(sender);
    prepara();
    // Printing ends the handler here; only the other senders go on to a viewer, either the one set
    // through setVisualizacao or the base form's Preview.
    if (sender != nullptr && sender == B_Imprime) {
        relatorio_.imprime(this);
        return;
    }
    if (visualizacao_)
        visualizacao_(ppReport(), this);
    else
        Preview(sender, &ppReport());
}

// Company names and dates are taken from the controls at the moment of the call; with no company
// selected its name is empty.
void TF_RBalancoPatrimonialFinanceiro::ppReportBeforePrint(BalancoCabecalho& c) {
    c.empresaLocal = cbxEmpresaLocal->currentText();
    c.empresa = cbxEmpresa->currentText();
    // As the edits display them; an empty edit prints nothing.
    auto texto = [](const ui::MaskedDateEdit* e) { return e->isEmpty() ? QString() : e->text(); };
    c.dataInicial = texto(Edt_DataInicio);
    c.dataFinal = texto(Edt_DataFim);
    c.dataBase = texto(Edt_DataBase);
    // Taken from the last run rather than from the memo, so the header names the locations the
    // statement was run with.
    c.almoxarifados = Almoxarifado();
    c.nomeUsuario = session::UsuarioConectado();
}

} // namespace zelto::balanco
