/*
 * Builds the export dialog and the printing form's export entry points. exportar_relatorio gives a
 * new dialog the query, the report and an optional sheet filler, then runs it modally. When the
 * user saves, the format's index and the presence of a filler choose between the spreadsheet and
 * PDF routines. The exportar_excel2, exportar_pdf and exportar_excel methods reach those routines
 * without the dialog. Two small helper classes put the file chooser's list in Portuguese.
 */
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "Exportacao.h"

#include "platform/ui/ActionGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

namespace zelto::forms {

namespace {

// The kinds the chooser's list names: Qt's Portuguese catalog leaves them in
// English ("Folder", "pdf File").
class TiposEmPortugues : public QFileIconProvider {
public:
    // The order of the tests matters. A drive root is also a directory, so it is tested first, and
    // a folder named "notas.2024" has a suffix, so folders are settled before suffixes are looked
    // at. The suffix is what follows the last dot: "dados.tar.gz" gives "Arquivo GZ".
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        if (info.suffix().isEmpty())
            return QStringLiteral("Arquivo");
        return QStringLiteral("Arquivo %1").arg(info.suffix().toUpper());
    }
};

// The chooser's sizes and dates in Portuguese: Qt's list writes them in the
// system's language ("2.00 KiB", "3/15/25 10:00 AM") whatever the program's.
class TamanhosEDatasEmPortugues : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* arquivos = qobject_cast<QFileSystemModel*>(sourceModel());
        // Other roles and columns pass through unchanged, and so does everything while the source
        // is not a file system model, since the cast then gives null.
        if (role != Qt::DisplayRole || arquivos == nullptr ||
            (index.column() != kTamanho && index.column() != kData))
            return QIdentityProxyModel::data(index, role);
        // The file system model understands its own indexes alone, so the proxy's index is mapped
        // before it is asked for a date, a size or whether the entry is a folder.
        const QModelIndex origem = mapToSource(index);
        const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
        if (index.column() == kData)
            return portugues.toString(arquivos->lastModified(origem), QLocale::ShortFormat);
        // A folder gets an empty size cell instead of a formatted number.
        if (arquivos->isDir(origem))
            return QString();
        return portugues.formattedDataSize(arquivos->size(origem));
    }

private:
    static constexpr int kTamanho = 1; // the file system model's columns
    static constexpr int kData = 3;
};

// The name as typed or chosen; the format's extension only when it has none,
// so the file written is the one the user named.
QString comExtensao(const QString& nome, const QString& extensao) {
    // With "pdf", "C:/rel/maio" becomes "C:/rel/maio.pdf", while "maio.txt" is left alone. Only
    // the last part of the path is examined, so a dot in a folder's name does not count as an
    // extension.
    return QFileInfo(nome).suffix().isEmpty() ? nome + QLatin1Char('.') + extensao : nome;
}

} // namespace

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

// ---- the dialog ----

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));

    // The inherited B_Localiza button serves as this dialog's save button, which is why the export
    // is started from B_LocalizaClick.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(ui::icone(QStringLiteral("salvar")));
    b_detalhe->hide();
    b_imprime->hide();

    // The positions are the window's, counted from the top of the toolbar band.
    QWidget* area = clientArea();
    // Subtracting the band turns a window position into one inside the client area: 104 - 37 puts
    // the path box at 67.
    const int band = 37;

    lblFormato = new QLabel(QStringLiteral("Formato"), area);
    lblFormato->setObjectName(QStringLiteral("Label1"));
    lblFormato->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFormato->setGeometry(8, 78 - band - 4, 61, 21);

    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - band, 219, 21);

    lblCaminho = new QLabel(QStringLiteral("Caminho"), area);
    lblCaminho->setObjectName(QStringLiteral("Label11"));
    lblCaminho->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCaminho->setGeometry(8, 104 - band, 61, 21);

    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - band, 331, 21);
    lblFormato->setBuddy(cxComboFormaExportar);
    lblCaminho->setBuddy(caminho);

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(ui::icone(QStringLiteral("pasta")));
    b_arquivo->setIconSize(QSize(16, 16));
    b_arquivo->setToolTip(QStringLiteral("Procurar"));
    b_arquivo->setGeometry(412, 103 - band, 20, 22);
    connect(b_arquivo, &QToolButton::clicked, this,
            [this] { ui::guarded([&] { b_arquivoClick(b_arquivo); }); });

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    // One for every chooser, kept for the program's life: a chooser asks it
    // until its last moment.
    static TiposEmPortugues tipos;
    SaveDialog1->setIconProvider(&tipos);
    // The file dialog is the proxy's parent and so deletes it; the icon provider above is static
    // and must not be deleted.
    SaveDialog1->setProxyModel(new TamanhosEDatasEmPortugues(SaveDialog1));
    // The export itself decides about an existing file (the spreadsheet
    // replaces it, the PDF asks), not the file dialog.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);

    setTabOrder(cxComboFormaExportar, caminho);
    setTabOrder(caminho, b_arquivo);
    resize(489, 168);
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    // Called from the destructor's body, while this dialog's own members still exist. A virtual
    // call made here resolves to this class's version, not to that of a class derived from it.
    FormDestroy(this);
}

void TF_RelatorioExportar::FormCreate(QObject* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    // Each show goes back to Excel. Index 0 means Excel and 1 means PDF in the handlers below, so
    // the order of the combo's items must not change without them.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
}

// Fills in the path box and writes no file; the export waits for the save button.
void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    // The chooser offers the chosen format's files and adds its extension.
    const bool pdf = cxComboFormaExportar->currentIndex() == 1;
    // Set again at each click, because the format may have changed since the chooser was last
    // opened.
    SaveDialog1->setNameFilters({pdf ? QStringLiteral("Documentos PDF (*.pdf)")
                                     : QStringLiteral("Planilhas do Excel (*.xlsx)"),
                                 QStringLiteral("Todos os arquivos (*)")});
    SaveDialog1->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    // Cancelling leaves whatever path was already in the box.
    if (ui::dialogs().execModal(SaveDialog1) != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog1->selectedFiles();
    if (!files.isEmpty())
        caminho->setText(files.first());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // An empty path stops here, before any export routine is called, with the focus put where the
    // user has to type.
    if (caminho->text().isEmpty()) {
        ui::dialogs().message(
            this, ui::MessageKind::Information, QString(),
            QStringLiteral(
                "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    // For Excel, a sheet filler takes precedence over the query's rows. Both spreadsheet calls
    // share the dialog's XLS and pass the path as it stands in the box; the PDF branch first adds
    // ".pdf" to a name without an extension.
    if (cxComboFormaExportar->currentIndex() == 0 && Planilha)
        exportaPlanilha(XLS, this, Planilha, caminho->text());
    else if (cxComboFormaExportar->currentIndex() == 0)
        exportaPlanilha(XLS, this, Q_Registro, caminho->text());
    else
        exportaPdf(this, ppRelatorio, comExtensao(caminho->text(), QStringLiteral("pdf")));
}

// ---- the printing form's exports ----

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas) {
    // The empty filler tests false in B_LocalizaClick, so Excel exports the rows of Q_Registro.
    exportar_relatorio(Q_Registro, ppRelatorio, NumeroTotalColunas, {});
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas, PreenchePlanilha planilha) {
    // The unique_ptr deletes the dialog on return or on an exception, instead of leaving it to its
    // parent form. The query and the report are held as plain pointers that the dialog does not
    // delete, so they must stay alive until this call ends.
    std::unique_ptr<TF_RelatorioExportar> dialog(new TF_RelatorioExportar(this));
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->Planilha = std::move(planilha);
    F_RelatorioExportar = dialog.get();
    // Declared after the dialog, so it is destroyed first: the global pointer is already null when
    // the dialog is deleted, including when execModal throws.
    struct Esquece {
        ~Esquece() { F_RelatorioExportar = nullptr; }
    } esquece;
    ui::dialogs().execModal(dialog.get());
}

// XLS is looked up in the printing form here, not in the export dialog, so this works with no
// dialog open.
void TF_Print_Form5::exportar_excel2(db::Query* Q_Registro, const QString& caminho) {
    exportaPlanilha(XLS, this, Q_Registro, caminho);
}

void TF_Print_Form5::exportar_excel2(const PreenchePlanilha& planilha, const QString& caminho) {
    exportaPlanilha(XLS, this, planilha, caminho);
}

// The path is passed on unchanged; comExtensao is applied in the dialog's PDF export, not here.
void TF_Print_Form5::exportar_pdf(report::Report* ppRelatorio, const QString& caminho) {
    exportaPdf(this, ppRelatorio, caminho);
}

// The one export in this file that passes on the column count; the dialog merely stores it.
void TF_Print_Form5::exportar_excel(db::Query* Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    exportaAutomacao(this, Q_Registro, caminho, NumeroTotalColunas);
}

} // namespace zelto::forms
