#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "U_RelatorioExportarRotinas.h"

#include "platform/db/Query.h"
#include "platform/office/OfficeOpener.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ActionGuard.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Icons.h"
#include "platform/xlsx/QueryRows.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <stdexcept>

namespace zelto::forms {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// The hidden printing form of the export dialog is never shown: its boxes
// belong over the dialog that the user sees.
QWidget* donoDasMensagens(QWidget* form) {
    return form->isVisible() || !form->parentWidget() ? form : form->parentWidget();
}

// The existing-file question of the PDF and automation exports; true to go on.
bool podeGravar(QWidget* owner, const QString& caminho) {
    if (!QFileInfo::exists(caminho))
        return true;
    // A question with the caption of a warning, as the suite asks it.
    return ui::dialogs().message(owner, ui::MessageKind::Confirmation,
                                 ui::messageCaption(ui::MessageKind::Warning),
                                 kSobrescrever) == ui::Button::Yes;
}

} // namespace

// ---- the dialog ----

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(ui::icone(QStringLiteral("salvar")));
    b_detalhe->hide();
    b_imprime->hide();

    // The positions are the window's, counted from the top of the toolbar band.
    QWidget* area = clientArea();
    const int band = 37;

    Label1 = new QLabel(QStringLiteral("Formato"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 78 - band - 4, 61, 21);

    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - band, 219, 21);

    Label11 = new QLabel(QStringLiteral("Caminho"), area);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(8, 104 - band, 61, 21);

    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - band, 331, 21);
    Label1->setBuddy(cxComboFormaExportar);
    Label11->setBuddy(caminho);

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
    // The export itself decides about an existing file (the spreadsheet
    // replaces it, the PDF asks), not the file dialog.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);

    setTabOrder(cxComboFormaExportar, caminho);
    setTabOrder(caminho, b_arquivo);
    resize(489, 168);
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    FormDestroy(this);
}

TF_Print_Form5& TF_RelatorioExportar::printForm() {
    if (!printForm_) {
        // Its own creation runs; it is never shown.
        printForm_ = std::make_unique<TF_Print_Form5>(this);
        printForm_->FormCreate(printForm_.get());
    }
    return *printForm_;
}

void TF_RelatorioExportar::FormCreate(QObject* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    printForm();
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
    printForm_.reset();
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    if (ui::dialogs().execModal(SaveDialog1) != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog1->selectedFiles();
    if (!files.isEmpty())
        caminho->setText(files.first());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        ui::dialogs().message(
            this, ui::MessageKind::Information, QString(),
            QStringLiteral(
                "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    if (cxComboFormaExportar->currentIndex() == 0 && Planilha)
        printForm().exportar_excel2(Planilha, caminho->text());
    else if (cxComboFormaExportar->currentIndex() == 0)
        printForm().exportar_excel2(Q_Registro, caminho->text());
    else
        printForm().exportar_pdf(ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
}

// ---- the printing form's exports ----

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas) {
    exportar_relatorio(Q_Registro, ppRelatorio, NumeroTotalColunas, {});
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas, PreenchePlanilha planilha) {
    std::unique_ptr<TF_RelatorioExportar> dialog(new TF_RelatorioExportar(this));
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->Planilha = std::move(planilha);
    F_RelatorioExportar = dialog.get();
    struct Esquece {
        ~Esquece() { F_RelatorioExportar = nullptr; }
    } esquece;
    ui::dialogs().execModal(dialog.get());
}

void TF_Print_Form5::exportar_excel2(db::Query* Q_Registro, const QString& caminho) {
    exportar_excel2(
        [Q_Registro](xlsx::Sheet& sheet) {
            if (!Q_Registro)
                throw std::invalid_argument("no query to export");
            xlsx::writeQueryRows(sheet, *Q_Registro);
        },
        caminho);
}

void TF_Print_Form5::exportar_excel2(const PreenchePlanilha& planilha, const QString& caminho) {
    QWidget* owner = donoDasMensagens(this);
    try {
        XLS.setFileName(caminho);
        XLS.appendSheet();
        XLS.setSheetName(0, xlsx::reportSheetName());
        {
            ui::BusyCursor busy;
            XLS.save(planilha);
        }
        if (ui::dialogs().message(owner, ui::MessageKind::Confirmation,
                                  QStringLiteral(".:: Processo Concluído ::."),
                                  QStringLiteral("Exportação concluída! \r\nDeseja visualizar a "
                                                 "planilha?")) == ui::Button::Yes)
            office::openInOffice(owner, XLS.fileName());
    } catch (const ui::Abort&) {
        throw;
    } catch (...) {
        ui::dialogs().message(owner, ui::MessageKind::Information, QString(),
                              QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                             "instalado o programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::exportar_pdf(report::Report* ppRelatorio, const QString& caminho) {
    QWidget* owner = donoDasMensagens(this);
    if (!podeGravar(owner, caminho))
        return;
    if (!ppRelatorio)
        throw std::invalid_argument("no report to export");
    ppRelatorio->setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio->setTextFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    {
        ui::BusyCursor busy;
        // The engine's errors reach the exception dialog; the device writes
        // under a temporary name, so a half-written document never takes the
        // asked name.
        const report::PdfResult r = report::PdfDevice::write(*ppRelatorio, caminho);
        if (!r.ok)
            throw std::runtime_error(r.error.toStdString());
    }
    ui::dialogs().message(owner, ui::MessageKind::Information, QString(), kExportado);
}

void TF_Print_Form5::exportar_excel(db::Query* Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    QWidget* owner = donoDasMensagens(this);
    if (!podeGravar(owner, caminho))
        return;
    if (!Q_Registro)
        throw std::invalid_argument("no query to export");
    {
        ui::BusyCursor busy;
        escrevePlanilhaAutomacao(*Q_Registro, caminho, NumeroTotalColunas);
    }
    ui::dialogs().message(owner, ui::MessageKind::Information, QString(), kExportado);
}

} // namespace zelto::forms
