/*
 * Writes a report or a query's rows to a file and tells the user the outcome. The PDF and
 * automation routines share one pattern: ask about an existing file, check the source, write under
 * the busy pointer, then confirm, with failures thrown to the caller. The spreadsheet routine
 * instead turns failures into a message box, and its query overload only wraps the rows in a
 * filler for the other one.
 */
#include "Exportacao.h"

#include "U_RelatorioExportarRotinas.h"

#include "platform/db/Query.h"
#include "platform/office/OfficeOpener.h"
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "platform/xlsx/QueryRows.h"
#include "platform/xlsx/Workbook.h"

#include <QFileInfo>
#include <stdexcept>

namespace zelto::forms {

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// The existing-file question of the PDF and automation exports; true to go on.
bool podeGravar(QWidget* dono, const QString& caminho) {
    // A free path needs no question. Otherwise any answer but Yes counts as a refusal, and the
    // callers then return without a message.
    if (!QFileInfo::exists(caminho))
        return true;
    // A question with the caption of a warning, as the suite asks it.
    return ui::dialogs().message(dono, ui::MessageKind::Confirmation,
                                 ui::messageCaption(ui::MessageKind::Warning),
                                 kSobrescrever) == ui::Button::Yes;
}

} // namespace

void exportaPlanilha(xlsx::Workbook& XLS, QWidget* dono, db::Query* Q_Registro,
                     const QString& caminho) {
    exportaPlanilha(
        XLS, dono,
        [Q_Registro](xlsx::Sheet& sheet) {
            // Checked inside the filler, not up front, so a null query ends in the error box of
            // the other overload; in exportaAutomacao it is thrown to the caller.
            if (!Q_Registro)
                throw std::invalid_argument("no query to export");
            xlsx::writeQueryRows(sheet, *Q_Registro);
        },
        caminho);
}

void exportaPlanilha(xlsx::Workbook& XLS, QWidget* dono, const PreenchePlanilha& planilha,
                     const QString& caminho) {
    try {
        XLS.setFileName(caminho);
        XLS.appendSheet();
        // Index 0 is the sheet that gets filled, not necessarily the one just appended: from the
        // second export through the same writer on, the two differ.
        XLS.setSheetName(0, xlsx::reportSheetName());
        {
            // The inner block ends the busy pointer before the question is shown.
            ui::BusyCursor busy;
            XLS.save(planilha);
        }
        if (ui::dialogs().message(dono, ui::MessageKind::Confirmation,
                                  QStringLiteral(".:: Processo Concluído ::."),
                                  QStringLiteral("Exportação concluída! \r\nDeseja visualizar a "
                                                 "planilha?")) == ui::Button::Yes)
            office::openInOffice(dono, XLS.fileName());
    } catch (const ui::Abort&) {
        // This handler must stay ahead of the catch-all, or a silent abort would bring up the
        // error box.
        throw;
    } catch (...) {
        ui::dialogs().message(dono, ui::MessageKind::Information, QString(),
                              QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                             "instalado o programa: Office ou OpenOffice."));
    }
}

void exportaPdf(QWidget* dono, report::Report* ppRelatorio, const QString& caminho) {
    // Asked before the null check, so a refusal returns quietly even when there is no report.
    if (!podeGravar(dono, caminho))
        return;
    if (!ppRelatorio)
        throw std::invalid_argument("no report to export");
    // These three settings stay on the caller's report object; they are not put back after the
    // export.
    ppRelatorio->setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio->setTextFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    {
        ui::BusyCursor busy;
        // The engine's errors reach the exception dialog; the device writes
        // under a temporary name, so a half-written document never takes the
        // asked name.
        const report::PdfResult r = report::PdfDevice::write(*ppRelatorio, caminho);
        // A failure returned in the result becomes an exception, so it leaves by the same path as
        // the engine's own errors and skips the success message.
        if (!r.ok)
            throw std::runtime_error(r.error.toStdString());
        // Success is told of the file asked for, and only once it is there.
        if (!QFileInfo(caminho).isFile())
            throw std::runtime_error(
                QStringLiteral("O arquivo \"%1\" não foi gravado.").arg(caminho).toStdString());
    }
    ui::dialogs().message(dono, ui::MessageKind::Information, QString(), kExportado);
}

void exportaAutomacao(QWidget* dono, db::Query* Q_Registro, const QString& caminho,
                      int NumeroTotalColunas) {
    if (!podeGravar(dono, caminho))
        return;
    if (!Q_Registro)
        throw std::invalid_argument("no query to export");
    {
        ui::BusyCursor busy;
        // If the writer throws, the busy pointer is released on the way out and the success
        // message below is not reached.
        escrevePlanilhaAutomacao(*Q_Registro, caminho, NumeroTotalColunas);
    }
    ui::dialogs().message(dono, ui::MessageKind::Information, QString(), kExportado);
}

} // namespace zelto::forms
