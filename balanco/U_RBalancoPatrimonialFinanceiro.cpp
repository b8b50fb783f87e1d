#include "U_RBalancoPatrimonialFinanceiro.h"

#include "session/U_ZELTO.h"

#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QToolButton>

namespace zelto::balanco {

TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro = nullptr;

namespace {

// The statement of the company list: the companies the user may see, in code order.
const char* const kQ_Empresa = R"(select tmp.codigo_empresa
   ,   tmp.razao_social
   ,   tmp.descricao
  from (select codigo_empresa
           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social
           ,    razao_social   descricao
         from zelto_fis.empresa
        where zelto.permissao_empresa(empresa.codigo_empresa) = 1
       ) tmp
 order by tmp.codigo_empresa)";

// The local-company list: the same rows after a first row 0, " <Todas>".
const char* const kQ_EmpresaLocal = R"(select tmp.codigo_empresa
   ,   tmp.razao_social
   ,   tmp.descricao
  from (select codigo_empresa
           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social
           ,    razao_social   descricao
         from zelto_fis.empresa
        where zelto.permissao_empresa(empresa.codigo_empresa) = 1
        union all
        select 0 codigo_empresa
           ,  ' <Todas>' razao_social
           ,  ' <Todas>' descricao
         from zelto.dual
       ) tmp
 order by tmp.codigo_empresa)";

// The lookup's statement in its four pieces; the company filter goes between
// the first and the second. The blanks are part of the suite's text.
const char* const kPesquisaAlmoxarifado1 =
    "  select tmp.codigo_almoxarifado \"Código\"    ,   tmp.nome \"Descrição\"                "
    "from(select codigo_almoxarifado                  ,   nome                                 "
    ",   ativo                               from zelto_mat.almoxarifado             where "
    "zelto.permissao_empresa(codigo_empresa) = 1            and not exists (select 1 from "
    "zelto.clausula_in c where c.chave = 1 and c.numero = almoxarifado.codigo_almoxarifado)     "
    "      ";
const char* const kPesquisaAlmoxarifado2 = "          and ativo  = 1    ";
const char* const kPesquisaAlmoxarifado3 = "         order by codigo_almoxarifado asc ";
const char* const kPesquisaAlmoxarifado4 = "       )tmp  ";

QStringList linhasDe(const QString& sql) {
    return sql.split(QLatin1Char('\n'));
}

// The lines of a memo as the suite's memo gives them.
QStringList linhasDoMemo(const QPlainTextEdit* memo) {
    QStringList out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    // A memo whose text ends with a line break has no last, empty line.
    if (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

QLabel* rotulo(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 21);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TF_RBalancoPatrimonialFinanceiro::TF_RBalancoPatrimonialFinanceiro(QWidget* parent)
    : QDialog(parent), Q_Empresa(QStringLiteral("Data_Base")),
      Q_EmpresaLocal(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_RBalancoPatrimonialFinanceiro"));
    setWindowTitle(QStringLiteral("Balanço Patrimonial (Financeiro)"));
    Q_Empresa.setSql(linhasDe(sqlEmpresa()));
    Q_EmpresaLocal.setSql(linhasDe(sqlEmpresaLocal()));
    buildControls();
    relatorio_.setAntesDeImprimir([this](BalancoCabecalho& c) { ppReportBeforePrint(c); });
}

TF_RBalancoPatrimonialFinanceiro::~TF_RBalancoPatrimonialFinanceiro() {
    if (F_RBalancoPatrimonialFinanceiro == this)
        F_RBalancoPatrimonialFinanceiro = nullptr;
}

void TF_RBalancoPatrimonialFinanceiro::buildControls() {
    setFixedSize(542, 289);
    const int top = 52; // below the toolbar band
    QWidget* p = this;
    rotulo(p, QStringLiteral("Empresa Local"), 8, top, 110);
    cbxEmpresaLocal = new QComboBox(p);
    cbxEmpresaLocal->setObjectName(QStringLiteral("cbxEmpresaLocal"));
    cbxEmpresaLocal->setGeometry(124, top, 400, 21);

    rotulo(p, QStringLiteral("Empresa"), 8, top + 28, 110);
    cbxEmpresa = new QComboBox(p);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    cbxEmpresa->setGeometry(124, top + 28, 400, 21);

    rotulo(p, QStringLiteral("Período Emissão"), 8, top + 56, 110);
    Edt_DataInicio = new ui::MaskedDateEdit(p);
    Edt_DataInicio->setObjectName(QStringLiteral("Edt_DataInicio"));
    Edt_DataInicio->setGeometry(124, top + 56, 90, 21);
    auto* a = new QLabel(QStringLiteral("a"), p);
    a->setGeometry(214, top + 56, 20, 21);
    a->setAlignment(Qt::AlignCenter);
    Edt_DataFim = new ui::MaskedDateEdit(p);
    Edt_DataFim->setObjectName(QStringLiteral("Edt_DataFim"));
    Edt_DataFim->setGeometry(234, top + 56, 90, 21);

    rotulo(p, QStringLiteral("Data Base"), 8, top + 84, 110);
    Edt_DataBase = new ui::MaskedDateEdit(p);
    Edt_DataBase->setObjectName(QStringLiteral("Edt_DataBase"));
    Edt_DataBase->setGeometry(124, top + 84, 90, 21);

    rotulo(p, QStringLiteral("Almoxarifado"), 8, top + 112, 110);
    MAlmoxarifado = new QPlainTextEdit(p);
    MAlmoxarifado->setObjectName(QStringLiteral("MAlmoxarifado"));
    MAlmoxarifado->setGeometry(124, top + 112, 80, 84);
    MAlmoxarifado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MAlmoxarifado->setLineWrapMode(QPlainTextEdit::NoWrap);
    MAlmoxarifado->setTabChangesFocus(true);

    Btn_PesquisaAlmoxarifado = new QToolButton(p);
    Btn_PesquisaAlmoxarifado->setObjectName(QStringLiteral("Btn_PesquisaAlmoxarifado"));
    Btn_PesquisaAlmoxarifado->setGeometry(208, top + 112, 20, 20);
    Btn_PesquisaAlmoxarifado->setAutoRaise(true);
    Btn_PesquisaAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    Btn_PesquisaAlmoxarifado->setToolTip(QStringLiteral("Consulta ..."));
    Btn_PesquisaAlmoxarifado->setIcon(QIcon(QStringLiteral(":/balanco/pesquisa.svg")));
    connect(Btn_PesquisaAlmoxarifado, &QToolButton::clicked, this, [this] {
        ui::guarded([&] { Btn_PesquisaAlmoxarifadoClick(Btn_PesquisaAlmoxarifado); });
    });

    ChkBxOcultarSaldoZero = new QCheckBox(QStringLiteral("Ocultar Contas com Saldo Zero"), p);
    ChkBxOcultarSaldoZero->setObjectName(QStringLiteral("ChkBxOcultarSaldoZero"));
    ChkBxOcultarSaldoZero->setGeometry(124, top + 202, 300, 21);

    setTabOrder(cbxEmpresaLocal, cbxEmpresa);
    setTabOrder(cbxEmpresa, Edt_DataInicio);
    setTabOrder(Edt_DataInicio, Edt_DataFim);
    setTabOrder(Edt_DataFim, Edt_DataBase);
    setTabOrder(Edt_DataBase, MAlmoxarifado);
    setTabOrder(MAlmoxarifado, ChkBxOcultarSaldoZero);
}

void TF_RBalancoPatrimonialFinanceiro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([&] { FormShow(this); });
}

void TF_RBalancoPatrimonialFinanceiro::fillList(QComboBox* list, db::Query& query) {
    list->clear();
    for (query.first(); !query.eof(); query.next())
        list->addItem(query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                      query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

void TF_RBalancoPatrimonialFinanceiro::FormShow(QObject*) {
    const DateTime hoje = DateTime::fromDate(QDate::currentDate());
    Edt_DataInicio->setDate(hoje);
    Edt_DataFim->setDate(hoje);
    Edt_DataBase->setDate(hoje);

    Q_Empresa.close();
    Q_Empresa.open();
    fillList(cbxEmpresa, Q_Empresa);
    const Variant atual = session::EmpresaAtual();
    if (!selecionaEmpresa(atual.isNull() || atual.isEmpty() ? -1 : atual.toDouble()))
        cbxEmpresa->setCurrentIndex(-1);

    Q_EmpresaLocal.close();
    Q_EmpresaLocal.open();
    fillList(cbxEmpresaLocal, Q_EmpresaLocal);
    selecionaEmpresaLocal(0);
}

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

double TF_RBalancoPatrimonialFinanceiro::chaveEmpresa() const {
    return cbxEmpresa->currentIndex() < 0 ? 0 : cbxEmpresa->currentData().toDouble();
}

double TF_RBalancoPatrimonialFinanceiro::chaveEmpresaLocal() const {
    return cbxEmpresaLocal->currentIndex() < 0 ? 0 : cbxEmpresaLocal->currentData().toDouble();
}

QString TF_RBalancoPatrimonialFinanceiro::sqlEmpresa() {
    return QString::fromUtf8(kQ_Empresa);
}

QString TF_RBalancoPatrimonialFinanceiro::sqlEmpresaLocal() {
    return QString::fromUtf8(kQ_EmpresaLocal);
}

QString TF_RBalancoPatrimonialFinanceiro::sqlPesquisaAlmoxarifado(double codigoEmpresa) {
    const QString filtro = codigoEmpresa != 0 ? QStringLiteral(" and  codigo_empresa = ") +
                                                    QString::number(codigoEmpresa, 'g', 15)
                                              : QString();
    return QString::fromUtf8(kPesquisaAlmoxarifado1) + filtro +
           QString::fromUtf8(kPesquisaAlmoxarifado2) + QString::fromUtf8(kPesquisaAlmoxarifado3) +
           QString::fromUtf8(kPesquisaAlmoxarifado4);
}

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
    QString texto = MAlmoxarifado->toPlainText();
    if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
        texto += QLatin1Char('\n');
    texto += escolhido.toString();
    MAlmoxarifado->setPlainText(texto);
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

void TF_RBalancoPatrimonialFinanceiro::B_VisualizaClick(QObject* sender) {
    {
        ui::BusyCursor busy;
        relatorio_.prepara(filtros(), ControlesBalanco{Edt_DataInicio, Edt_DataFim, MAlmoxarifado});
    }
    if (sender != nullptr && sender == B_Imprime) {
        relatorio_.imprime(this);
        return;
    }
    if (visualizacao_)
        visualizacao_(ppReport(), this);
}

void TF_RBalancoPatrimonialFinanceiro::ppReportBeforePrint(BalancoCabecalho& c) {
    c.empresaLocal = cbxEmpresaLocal->currentText();
    c.empresa = cbxEmpresa->currentText();
    // As the edits display them; an empty edit prints nothing.
    auto texto = [](const ui::MaskedDateEdit* e) { return e->isEmpty() ? QString() : e->text(); };
    c.dataInicial = texto(Edt_DataInicio);
    c.dataFinal = texto(Edt_DataFim);
    c.dataBase = texto(Edt_DataBase);
    c.almoxarifados = Almoxarifado();
    c.nomeUsuario = session::UsuarioConectado();
}

} // namespace zelto::balanco
