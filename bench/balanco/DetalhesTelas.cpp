// Pictures of the documents behind the balance sheet lines, to look at them
// (not a test): on a demo database ("zdb demo": a file, or a server's
// setting such as postgresql:///zelto?host=...), as ANA with the demo
// passwords, the preview of 2025
// with a customer line chosen, the consultation window of that line, and the
// window of a bank account whose December has no movement. Saved as PNG files
// of the whole screen (run under Xvfb).
//
//   detalhes_telas DEMO DIR
#include "balanco/RelatorioBalanco.h"
#include "balanco/U_DetalhesBalanco.h"
#include "forms/U_Preview.h"
#include "platform/db/Database.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"
#include "server/EmbeddedEngine.h"
#include "server/Login.h"
#include "server/Session.h"
#include "server/postgres/PostgresEngine.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <cstdio>

using namespace zelto;

namespace {

void foto(const QString& arquivo) {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    QApplication::primaryScreen()->grabWindow(0).save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}

balanco::FiltrosBalanco filtros(QDate inicio) {
    balanco::FiltrosBalanco f;
    f.dataInicial = DateTime::fromDate(inicio);
    f.dataFinal = DateTime::fromDate(QDate(2025, 12, 31));
    f.dataBase = DateTime::fromDate(QDate(2025, 12, 31));
    f.almoxarifados = QStringList{"1", "2", "3", "4", "5"};
    return f;
}

int linha(db::Query& q, const char* origem, double subgrupo, const char* conta = nullptr) {
    for (int row = 0; row < q.recordCount(); ++row) {
        const balanco::ChaveLinha k = balanco::chaveDaLinha(q, row);
        if (k.origem == QLatin1String(origem) && k.codigoSubgrupo == subgrupo &&
            (!conta || k.detalhes1 == QString::fromLatin1(conta)))
            return row;
    }
    return -1;
}

// Shows each window without a modal loop: the picture is taken, then it closes.
class Fotografo : public ui::Dialogs {
public:
    QString dir;
    int n = 0;
    ui::Button message(QWidget*, ui::MessageKind, const QString&, const QString& t) override {
        std::printf("message: %s\n", qPrintable(t));
        return ui::Button::Ok;
    }
    int execModal(QDialog* d) override {
        d->show();
        if (auto* p = qobject_cast<forms::TF_Preview*>(d)) {
            QApplication::processEvents();
            p->ppViewer1->printToDevices();
            if (onPreview)
                onPreview(p);
        }
        foto(QDir(dir).filePath(QStringLiteral("detalhes-%1.png").arg(++n)));
        d->hide();
        return QDialog::Rejected;
    }
    std::function<void(forms::TF_Preview*)> onPreview;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: detalhes_telas DEMO DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    server::registerEmbeddedEngine();
    server::postgres::registerPostgresEngine();
    const std::unique_ptr<db::Connection> sessao =
        server::logIn({QString::fromLocal8Bit(argv[1]), QStringLiteral("ANA"), true, {}});
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(sessao.get());
    auto owned = std::make_unique<Fotografo>();
    Fotografo* fotografo = owned.get();
    fotografo->dir = dir;
    ui::setDialogs(std::move(owned));

    balanco::RelatorioBalanco relatorio;
    relatorio.prepara(filtros(QDate(2025, 1, 1)));
    const int boleto = linha(relatorio.Qr_Relatorio(), "F", 2);

    // The preview with the customer line chosen, then its window over it.
    forms::TF_Preview preview;
    preview.OnLinhaDetalhe = [&](int row) {
        balanco::mostraDetalhes(&preview, relatorio.Qr_Relatorio(), row, relatorio.filtros());
    };
    fotografo->onPreview = [&](forms::TF_Preview* p) {
        p->ppViewer1->setFocus();
        p->ppViewer1->selectRow(boleto);
        foto(QDir(dir).filePath(QStringLiteral("detalhes-preview.png")));
        emit p->ppViewer1->detailActivated(boleto);
    };
    preview.Execute(&relatorio.ppReport());

    // A bank account without movements in December: only its opening balance.
    relatorio.prepara(filtros(QDate(2025, 12, 1)));
    balanco::mostraDetalhes(nullptr, relatorio.Qr_Relatorio(),
                            linha(relatorio.Qr_Relatorio(), "B", 341, "08812-9"),
                            relatorio.filtros());
    return 0;
}
