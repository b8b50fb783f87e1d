// Benchmark of the report engine (a timing CLI, not a test): a synthetic
// report of N detail rows (six text and amount columns, one word-wrapped
// description, groups every 50 rows) rendered to PDF, and the time until the
// first page is on the screen.
//
//   report_bench pdf [ROWS] [FILE]     rows/second into a PDF file (default 100000 rows)
//   report_bench first-page [ROWS]     time until the viewer shows page 1
//   report_bench preview [ROWS]        the whole report generated for the viewer (pages kept)
//
// Peak memory: run under /usr/bin/time -v and read "Maximum resident set size".
#include "platform/report/PdfDevice.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace zelto::report;

namespace {

// Rows made as they are read: the benchmark measures the engine, not a dataset.
class SyntheticPipeline : public DataPipeline {
public:
    explicit SyntheticPipeline(int rows) : rows_(rows) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= rows_; }
    int fieldCount() const override { return 8; }
    // The order must match the cases of value(), because the bands in buildReport refer to columns
    // by these names.
    QString fieldName(int i) const override {
        static const char* names[] = {"GRUPO", "CODIGO", "NOME",      "DOCUMENTO",
                                      "VALOR", "SALDO",  "DESCRICAO", "VENCIMENTO"};
        return QString::fromLatin1(names[i]);
    }
    // Computed from the row number alone, so each mode sees the same data. Row 0 hashes to 0 and
    // gives CLIENTE pagamento 0, NF-0/1, -20000.00, a null SALDO, "pagamento" three times and 1
    // January 2024.
    QVariant value(int i) const override {
        const quint32 h = hash(quint32(row_));
        switch (i) {
        case 0:
            // Integer division keeps equal values in consecutive rows, which grouping depends on:
            // rows 0 to 49 are GRUPO 00001 and row 50 starts GRUPO 00002.
            return QStringLiteral("GRUPO %1").arg(row_ / 50 + 1, 5, 10, QLatin1Char('0'));
        case 1:
            return double(1000 + row_);
        case 2:
            return QStringLiteral("CLIENTE %1 %2").arg(kWords[h % 16]).arg(h % 997);
        case 3:
            return QStringLiteral("NF-%1/%2").arg(h % 100000).arg(h % 9 + 1);
        case 4:
            // Made signed before the subtraction so that amounts can be negative instead of
            // wrapping.
            return double(qint64(h % 10000000) - 2000000) / 100.0;
        case 5:
            // About one row in 17 is null, so the engine also meets missing amounts in the column
            // and in its group sum.
            return (h % 17 == 0) ? QVariant() : QVariant(double(h % 500000) / 100.0);
        case 6: {
            QString d;
            // Gives 3 to 21 words.
            const int words = 3 + int(h % 19); // one to three lines in the column
            for (int w = 0; w < words; ++w) {
                if (w)
                    d += QLatin1Char(' ');
                // Shifts one hash by a further bit for each word instead of hashing again. The
                // shift stays at 20 or less, well inside the 32 bits for which it is defined.
                d += QString::fromLatin1(kWords[(h >> (w % 24)) % 16]);
            }
            return d;
        }
        case 7:
            // The offset is at most 364 days, so dates run from 1 January to 30 December 2024, a
            // leap year.
            return QDateTime(QDate(2024, 1, 1).addDays(h % 365), QTime(0, 0));
        }
        return QVariant();
    }

private:
    // Xor-shifts and odd multipliers map distinct inputs to distinct outputs, so neighbouring rows
    // look unrelated without a stored generator. Zero maps to zero.
    static quint32 hash(quint32 x) {
        x ^= x >> 16;
        x *= 0x7feb352dU;
        x ^= x >> 15;
        x *= 0x846ca68bU;
        x ^= x >> 16;
        return x;
    }
    // The modulus 16 in value() relies on this length; a shorter list would let it read past the
    // end.
    static constexpr const char* kWords[16] = {"pagamento", "referente", "a",        "nota",
                                               "fiscal",    "de",        "servicos", "prestados",
                                               "no",        "periodo",   "conforme", "contrato",
                                               "vigente",   "com",       "desconto", "comercial"};
    int rows_;
    int row_ = 0;
};

FontSpec arial(double pt, bool bold = false) {
    return FontSpec{"Arial", pt, bold, false, false};
}

// Used by all three modes, so their timings refer to the same layout. The pipeline must outlive
// the report; each caller declares it first.
void buildReport(Report& r, DataPipeline* p) {
    r.setPipeline(p);
    const double w = r.pageSetup().printableWidth();
    Band& h = r.pageHeader();
    h.setHeight(18);
    h.add<Label>("title", 0, 2, 120, 7, "Títulos em aberto por grupo")->setFont(arial(14, true));
    auto* when = h.add<SystemVariable>("when", 150, 4, 53, 4, SystemVariable::Kind::PrintDateTime);
    when->setAlignment(Align::Right);
    h.add<Line>("hl", 0, 12, w, 0.3);
    const char* heads[] = {"Código", "Cliente", "Documento", "Vencimento",
                           "Valor",  "Saldo",   "Descrição"};
    // The same left edges as the detail columns added further down, so a column moved in one place
    // must be moved in the other.
    const double lefts[] = {0, 16, 58, 82, 100, 124, 150};
    for (int i = 0; i < 7; ++i)
        h.add<Label>(QStringLiteral("h%1").arg(i), lefts[i], 13.5, 22, 4,
                     QString::fromUtf8(heads[i]))
            ->setFont(arial(7, true));

    // Breaks on a change of GRUPO, the field whose value the pipeline holds for 50 rows at a time.
    Group& g = r.addGroup("ppGroup1", "GRUPO");
    g.setKeepTogether(true);
    g.header().setHeight(6);
    g.header().add<DBText>("gcap", 0, 1.5, 80, 4, "GRUPO")->setFont(arial(8, true));
    g.footer().setHeight(6);
    g.footer().add<Line>("gl", 100, 0.5, 50, 0.3)->setStyle(LineStyle::Dotted);
    for (const char* f : {"VALOR", "SALDO"}) {
        // The first letter picks the left edge: VALOR goes to 100 and SALDO to 124, beneath their
        // detail columns.
        auto* s = g.footer().add<DBCalc>(QStringLiteral("gs%1").arg(f), f[0] == 'V' ? 100 : 124,
                                         1.5, 22, 4, f);
        // Restarts the sum with each group. The total in the summary band sets no reset group, so
        // it runs over the whole report.
        s->setResetGroup(&g);
        s->setDisplayFormat("#,0.00;(#,0.00)");
        s->setAlignment(Align::Right);
        s->setFont(arial(7, true));
    }

    Band& d = r.detail();
    d.setHeight(3.7);
    const FontSpec body = arial(7);
    // Applies what the text columns share. A null fmt leaves the display format untouched, as for
    // the code, name and document columns.
    auto add = [&](const char* name, double left, double width, const char* field, Align a,
                   const char* fmt = nullptr) {
        auto* t = d.add<DBText>(name, left, 0, width, 3.5, field);
        t->setFont(body);
        t->setAlignment(a);
        if (fmt)
            t->setDisplayFormat(fmt);
    };
    add("codigo", 0, 12, "CODIGO", Align::Right);
    add("nome", 16, 40, "NOME", Align::Left);
    add("doc", 58, 22, "DOCUMENTO", Align::Left);
    // The field is a date with a midnight time, and this format leaves the time out.
    add("venc", 82, 16, "VENCIMENTO", Align::Left, "dd/mm/yyyy");
    add("valor", 100, 22, "VALOR", Align::Right, "#,0.00;(#,0.00)");
    add("saldo", 124, 22, "SALDO", Align::Right, "#,0.00;(#,0.00)");
    // The description wraps, so it is a DBMemo instead of going through add.
    auto* memo = d.add<DBMemo>("desc", 150, 0, 53, 3.5, "DESCRICAO");
    memo->setFont(body);

    Band& s = r.summary();
    s.setHeight(8);
    auto* total = s.add<DBCalc>("total", 100, 2, 46, 4, "VALOR");
    total->setDisplayFormat("#,0.00;(#,0.00)");
    total->setAlignment(Align::Right);
    total->setFont(arial(8, true));

    Band& f = r.pageFooter();
    f.setHeight(5);
    f.add<Line>("fl", 0, 0, w, 0.3);
    auto* pg = f.add<SystemVariable>("page", 150, 1, 53, 4, SystemVariable::Kind::PageLabel);
    pg->setAlignment(Align::Right);
}

// Returns the process exit code: 1 with the error on stderr if writing fails. The path is taken by
// value because an empty one is replaced here.
int pdf(int rows, QString path) {
    // Lives until the function returns, so a file placed in it still exists when its size is read
    // for the report line.
    QTemporaryDir tmp;
    if (path.isEmpty())
        path = tmp.filePath("bench.pdf");
    SyntheticPipeline p(rows);
    Report r;
    buildReport(r, &p);
    QElapsedTimer t;
    // Started after the layout is built, so the time covers generating and writing the file.
    t.start();
    PdfResult res = PdfDevice::write(r, path);
    const double s = t.nsecsElapsed() / 1e9;
    if (!res.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(res.error));
        return 1;
    }
    // The rate uses the row count reported by the writer, not the number requested.
    std::printf("pdf: %d rows, %d pages, %.2f s, %.0f rows/s, %.1f MB file\n", res.rows, res.pages,
                s, res.rows / s, QFile(path).size() / 1048576.0);
    return 0;
}

// Creating and sizing the viewer is inside the timed part here, since that belongs to the wait for
// a first page.
int firstPage(int rows) {
    SyntheticPipeline p(rows);
    Report r;
    buildReport(r, &p);
    QElapsedTimer t;
    t.start();
    ReportViewer v;
    v.resize(1000, 800);
    v.setReport(&r);
    v.printToDevices();                            // generation starts; page 1 is ready on return
    // Grabbing the viewport forces it to be painted, so drawing the page is part of the time. A
    // null image turns into exit code 1.
    QImage shown = v.viewport()->grab().toImage(); // page 1 painted as on screen
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("first page: %d-row report, page %d on screen after %.3f s "
                "(%d rows read, %d pages ready)\n",
                rows, v.absolutePageNo(), s, v.document()->rowsRead(), v.availablePageCount());
    return shown.isNull() ? 1 : 0;
}

// No viewer or painting is involved. The clock spans both the construction of the document and
// pageCount(), so generation is counted whichever of the two performs it.
int preview(int rows) {
    SyntheticPipeline p(rows);
    Report r;
    buildReport(r, &p);
    QElapsedTimer t;
    t.start();
    ReportDocument doc(r);
    const int pages = doc.pageCount();
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("preview: %d rows, %d pages kept for the viewer, %.2f s, %.0f rows/s\n", rows,
                pages, s, rows / s);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which chooses the platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments are positional, so a row count can be given only after a mode. With no arguments,
    // 100000 rows go to a PDF.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pdf");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    if (mode == "pdf")
        return pdf(rows, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (mode == "first-page")
        return firstPage(rows);
    if (mode == "preview")
        return preview(rows);
    // An unknown mode exits with 2, which keeps it apart from the 1 of a failed run.
    std::fprintf(stderr, "usage: report_bench pdf|first-page|preview [ROWS] [FILE]\n");
    return 2;
}
