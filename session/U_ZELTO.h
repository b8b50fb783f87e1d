#pragma once
// The small routines the suite's screens share: facts of the current session
// (company, its name and logo, user, server clock), the server-side IN-list,
// the check of a typed period, and the hand-over of the host's parameters.
// Each runs its statement on a temporary query of "Data_Base".
#include "platform/core/DateTime.h"
#include "platform/db/Variant.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace zelto::session {

QString LeParametrosSessao();
QString NomeEmpresa(double codigo_empresa);
// The current company's logo, owned by the caller; none on any failure.
std::unique_ptr<QImage> LogotipoEmpresa();
QString UsuarioConectado();
Variant EmpresaAtual();
DateTime DataHoraServidor();
void LimpaClausulaIn(qint32 chave);
// Throws InvalidDataType ("Tipo de dado inválido!") for a kind the list cannot hold.
void InsereClausulaIn(qint32 chave, const Variant& dados);
bool ValidaPeriodo(QWidget* dataInicial, QWidget* dataFinal, DateTime inicio, DateTime fim);

// A typed period that does not hold: the warning and the date to correct.
struct PeriodoRecusado {
    QString mensagem;
    bool naDataFinal = false; // false: the initial date
};
// The checks of ValidaPeriodo without a window: a missing initial date, a
// missing final date, a final date before the initial one; nullopt when the
// period holds.
std::optional<PeriodoRecusado> VerificaPeriodo(DateTime inicio, DateTime fim);

// The text InsereClausulaIn sends for a value (what the server then converts).
QString textoClausulaIn(const Variant& dados);

class InvalidDataType : public std::runtime_error {
public:
    InvalidDataType() : std::runtime_error("Tipo de dado inválido!") {}
};

} // namespace zelto::session
