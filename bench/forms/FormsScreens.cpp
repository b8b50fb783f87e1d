// Pictures of the suite's windows, to look at them (not a test): each base
// window with a few sample controls, the printing base form in the three
// languages, the export dialog, the print dialog in Portuguese and the preview
// over a sample report, saved as PNG files.
//
//   forms_screens DIR
#include "forms/C_Consult_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_NumEdit.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"

#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>

using namespace zelto;

namespace {

// Sample data computed from the row number alone, with nothing stored: row_ runs from 0 to 399
// while the codes shown run from 1 to 400. A call to first() rewinds it, so the rows can be read
// again as often as needed.
class Linhas : public report::DataPipeline {
public:
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= 400; }
    int fieldCount() const override { return 2; }
    QString fieldName(int i) const override {
        return i ? QStringLiteral("NOME") : QStringLiteral("CODIGO");
    }
    QVariant value(int i) const override {
        return i ? QVariant(QStringLiteral("Cliente de exemplo número %1").arg(row_ + 1))
                 : QVariant(double(row_ + 1));
    }

private:
    int row_ = 0;
};

// Shows the window and grabs it once it has been laid out and painted. The window stays open
// afterwards, which lets the same one be saved again in another state.
void save(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    // Handling one event can post others (show, then layout, then paint), so a few rounds are run
    // before the grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Fills a form's client area with sample filters. The layout installs itself on the area, which
// must not have one yet, and the area owns the controls, so they go away with the form.
void filtros(QWidget* area) {
    auto* f = new QFormLayout(area);
    f->addRow(QStringLiteral("Empresa:"), new QComboBox(area));
    f->addRow(QStringLiteral("Data inicial:"), new QLineEdit(QStringLiteral("01/01/2025"), area));
    auto* n = new forms::TNumEdit(area);
    n->setValue(1234.5);
    f->addRow(QStringLiteral("Valor mínimo:"), n);
    f->addRow(QString(), new QCheckBox(QStringLiteral("Ocultar contas com saldo zero"), area));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    forms::TF_Global_Form5 global;
    save(&global, dir, QStringLiteral("global"));

    forms::TF_Single_Form5 single;
    single.setWindowTitle(QStringLiteral("Inconsistências contábeis"));
    filtros(single.clientArea());
    save(&single, dir, QStringLiteral("single"));

    forms::TF_Consult_Form5 consult;
    consult.resize(560, 300);
    auto* grid = new QTableView(consult.clientArea());
    // setModel does not take ownership: the model stays a local of main, and its cells are left
    // empty, with only the headers filled.
    QStandardItemModel model(4, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Saldo")});
    grid->setModel(&model);
    (new QVBoxLayout(consult.clientArea()))->addWidget(grid);
    save(&consult, dir, QStringLiteral("consult"));

    ui::LanguageDispatcher languages;
    for (int language : {1, 2, 3}) {
        languages.setActiveLanguage(language);
        // A null receiver means every object: pending language changes are delivered now, before
        // the next form is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // A new form for each language, so its texts are built with that language already active;
        // the files are print_1 to print_3.
        forms::TF_Print_Form5 print;
        filtros(print.clientArea());
        save(&print, dir, QStringLiteral("print_%1").arg(language));
    }
    // The real message boxes, in Spanish: caption and buttons from the translators.
    languages.setActiveLanguage(2);
    for (auto [name, kind] :
         {std::pair{QStringLiteral("box_warning_es"), ui::MessageKind::Warning},
          std::pair{QStringLiteral("box_confirm_es"), ui::MessageKind::Confirmation}}) {
        // The timer has to be armed before the message call. It fires inside the modal box's own
        // event loop, while main is still waiting for that call to return, and takes the picture
        // from there.
        QTimer::singleShot(300, [dir, name] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
                std::printf("%s (caption \"%s\")\n",
                            qPrintable(QDir(dir).filePath(name + QStringLiteral(".png"))),
                            qPrintable(box->windowTitle()));
                // Ends the box's event loop, so that main goes on to the next kind of message.
                box->close();
            }
        });
        ui::dialogs().message(nullptr, kind, QString(),
                              QStringLiteral("ATENÇÃO: É necessário informar a data inicial."));
    }
    // Back to language 1 for all the pictures that follow; the print dialog below relies on it to
    // come out in Portuguese.
    languages.setActiveLanguage(1);

    // The export dialog of the report forms, as "E&xportar" opens it.
    {
        forms::TF_RelatorioExportar exportar;
        // Both handlers are called by hand, creation before show, so the dialog is prepared before
        // save makes it visible.
        exportar.FormCreate(&exportar);
        exportar.FormShow(&exportar);
        save(&exportar, dir, QStringLiteral("exportar"));
    }
    // The print dialog in Portuguese: Qt's own texts, from Qt's translations.
    {
        forms::TF_Print_Form5 print;
        // Same scheme as for the message boxes, with a longer wait: armed first, run from within
        // exec, and closing the dialog lets exec return.
        QTimer::singleShot(800, [dir] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                const QString path = QDir(dir).filePath(QStringLiteral("print_dialog_pt.png"));
                box->grab().save(path);
                std::printf("%s\n", qPrintable(path));
                box->close();
            }
        });
        print.PrintDialog1()->exec();
    }

    // The order of declaration matters: the report holds a pointer to these rows and the viewer
    // one to the report. Locals are destroyed in reverse, so the preview goes first and the rows
    // last.
    Linhas linhas;
    report::Report r;
    r.setPipeline(&linhas);
    r.pageHeader().setHeight(12);
    r.pageHeader()
        .add<report::Label>(QStringLiteral("t"), 0, 2, 150, 7,
                            QStringLiteral("Relatório de exemplo"))
        ->setFont(report::FontSpec{QStringLiteral("Arial"), 14, true, false, false});
    r.detail().setHeight(5);
    // The last argument has to match a name returned by Linhas::fieldName, here CODIGO and below
    // NOME.
    r.detail().add<report::DBText>(QStringLiteral("c"), 0, 0, 20, 4, QStringLiteral("CODIGO"));
    r.detail().add<report::DBText>(QStringLiteral("n"), 25, 0, 150, 4, QStringLiteral("NOME"));
    r.pageFooter().setHeight(6);
    r.pageFooter().add<report::SystemVariable>(QStringLiteral("p"), 150, 1, 50, 4,
                                               report::SystemVariable::Kind::PageLabel);
    forms::TF_Preview preview;
    preview.resize(979, 692);
    preview.ppViewer1->setReport(&r);
    save(&preview, dir, QStringLiteral("preview"));
    // The first picture shows the preview as it opens; the second reuses the window after moving
    // to the last page and changing the zoom choice.
    preview.ppViewer1->lastPage();
    preview.cbxZoom->setCurrentIndex(1);
    preview.ppViewer1->setFocus(); // the page field painted without the focus
    save(&preview, dir, QStringLiteral("preview_whole_page"));
    return 0;
}
