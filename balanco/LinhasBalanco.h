#pragma once
// The lines statement of the financial balance sheet (Qr_Relatorio): one
// Oracle-dialect SELECT whose rows are the printed lines, kept as a text
// resource so the form loads it into its query line by line.
#include <QString>
#include <QStringList>

namespace zelto::balanco {

// The statement's lines, in order, without line terminators.
QStringList qrRelatorioSql();

// The statement as one text (the lines joined with line feeds).
QString qrRelatorioText();

// The statement's result columns, by the names the layout, the spreadsheet and
// the exports read them with; a column renamed in the statement is renamed here.
namespace coluna {
inline constexpr char codigoGrandeGrupo[] = "CODIGO_GRANDE_GRUPO";
inline constexpr char descricaoGrandeGrupo[] = "DESCRICAO_GRANDE_GRUPO";
inline constexpr char codigoGrupo[] = "CODIGO_GRUPO";
inline constexpr char descricaoGrupo[] = "DESCRICAO_GRUPO";
inline constexpr char origem[] = "ORIGEM";
inline constexpr char codigoSubgrupo[] = "CODIGO_SUBGRUPO";
inline constexpr char descricaoSubgrupo[] = "DESCRICAO_SUBGRUPO";
inline constexpr char detalhes1[] = "DETALHES_1";
inline constexpr char detalhes2[] = "DETALHES_2";
inline constexpr char saldo[] = "SALDO";
inline constexpr char saldoComputado[] = "SALDO_COMPUTADO";
inline constexpr char rowcontrolCount[] = "ROWCONTROL_COUNT";
inline constexpr char rowcontrolNum[] = "ROWCONTROL_NUM";
} // namespace coluna

// The thirteen columns, in the statement's order.
QStringList colunasLinhas();

} // namespace zelto::balanco
