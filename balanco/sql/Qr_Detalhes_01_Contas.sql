-- Qr_Detalhes_01_Contas: the documents behind the balance sheet lines of section 1,
-- bank accounts (origem B): the balance brought into the period, the
-- bank movements of the period and what a day total holds beyond them.
--
-- Parameters: those of Qr_Relatorio (:codigo_empresa, :codigo_empresa_local,
-- :data_inicial, :data_final, :data_base, :ocultar_saldo_zero), bound alike,
-- and the line asked for: :linha 0 gives the documents of every line of the
-- section; 1 only those of the line whose :linha_grupo, :linha_origem,
-- :linha_subgrupo and :linha_detalhes_1 are given (a null key part matches a
-- null), whose caption (the account's name) is :linha_descricao, and which is
-- the :linha_ordem-th of the lines alike in all of these: nothing in the bank
-- registry stops two accounts of one bank and type from sharing a number (at
-- two agencies, or in two companies), and each is its own line. The balance
-- sheet prints such lines by balance; the accounts are counted here in that
-- order, and among equal balances (lines alike in every printed column) by
-- the account's sequence.
-- For every line the rows' valor add up to the line's saldo.
with empresa_permitida as (
       -- companies the session's user may see: "all companies" means these
       select e.codigo_empresa
         from zelto_fis.empresa e
        where zelto.permissao_empresa(e.codigo_empresa) = 1
     )
     ,   conta as (
       -- the accounts of the lines, with the line's key and its balance
       select c.sequencial_conta_corrente
          ,   c.nome
          ,   tcc.id_tipo_conta
          ,   b.codigo_banco
          ,   c.numero_conta || case when c.digito is not null then '-' || c.digito end detalhes_1
          ,   zelto_fin.saldo_anterior(c.sequencial_conta_corrente, :data_final)
              - case when dia.sequencial_conta_corrente is null then 0 else dia.valor_debito end
              + case when dia.sequencial_conta_corrente is null then 0 else dia.valor_credito end saldo
         from zelto_fin.conta_corrente c
         join zelto_fin.agencia a
           on a.sequencial_agencia = c.sequencial_agencia
         join zelto_fin.banco b
           on b.codigo_banco = a.codigo_banco
         left join zelto_fin.tipo_conta_corrente tcc
           on tcc.id_tipo_conta = c.id_tipo_conta
         left join (select sc.sequencial_conta_corrente
                       ,   sum(sc.valor_debito) valor_debito
                       ,   sum(sc.valor_credito) valor_credito
                      from zelto_fin.saldo_conta sc
                     where sc.sequencial_conta_corrente > 0
                       and sc.data = :data_final
                     group by sc.sequencial_conta_corrente) dia
           on dia.sequencial_conta_corrente = c.sequencial_conta_corrente
        where c.ativa = 'S'
          and c.incide_fluxo = 1
          and c.codigo_empresa = decode(:codigo_empresa, 0, c.codigo_empresa, :codigo_empresa)
          and (:codigo_empresa <> 0
               or c.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
     ),
     conta_linha as (
       -- the accounts the balance sheet prints, each with its place among
       -- the accounts that print alike but for the balance
       select ct.*
          ,   row_number() over (partition by ct.id_tipo_conta
                                   ,   ct.codigo_banco
                                   ,   ct.detalhes_1
                                   ,   ct.nome
                                      order by ct.saldo
                                   ,   ct.sequencial_conta_corrente) ordem
         from conta ct
        where (:ocultar_saldo_zero <> 1 or ct.saldo <> 0)
     ),
     dia as (
       -- the day totals of the period that the balance adds to the opening:
       -- the days before the last one, and the last day's own rows
       select sc.sequencial_conta_corrente
          ,   sc.data
          ,   nvl(sc.valor_credito, 0) - nvl(sc.valor_debito, 0) valor
         from zelto_fin.saldo_conta sc
        where sc.sequencial_conta_corrente > 0
          and ((sc.data >= trunc(:data_inicial) and sc.data < trunc(:data_final))
               or sc.data = :data_final)
     )
select d.codigo_grande_grupo
   ,   d.codigo_grupo
   ,   d.origem
   ,   d.codigo_subgrupo
   ,   d.detalhes_1
   ,   d.documento
   ,   d.parceiro
   ,   d.data
   ,   d.valor
  from (
        -- the balance the account brought into the period
        select 1 codigo_grande_grupo
           ,   ct.id_tipo_conta codigo_grupo
           ,   'B' origem
           ,   ct.codigo_banco codigo_subgrupo
           ,   ct.detalhes_1
           ,   ct.nome descricao_subgrupo
           ,   ct.ordem
           ,   'SALDO ANTERIOR' documento
           ,   ct.nome parceiro
           ,   :data_inicial data
           ,   zelto_fin.saldo_anterior(ct.sequencial_conta_corrente, :data_inicial) valor
          from conta_linha ct
         where zelto_fin.saldo_anterior(ct.sequencial_conta_corrente, :data_inicial) <> 0

        union all
        -- the bank movements of each day of the period
        select 1 codigo_grande_grupo
           ,   ct.id_tipo_conta codigo_grupo
           ,   'B' origem
           ,   ct.codigo_banco codigo_subgrupo
           ,   ct.detalhes_1
           ,   ct.nome descricao_subgrupo
           ,   ct.ordem
           ,   nvl(mb.documento, to_char(mb.sequencial_movimento_bancario))
               || case when mb.historico is not null then ' ' || mb.historico end documento
           ,   ct.nome parceiro
           ,   mb.data
           ,   case when mb.tipo = 'D' then - mb.valor else mb.valor end valor
          from conta_linha ct
          join dia
            on dia.sequencial_conta_corrente = ct.sequencial_conta_corrente
          join zelto_fin.movimento_bancario mb
            on mb.sequencial_conta_corrente = ct.sequencial_conta_corrente
           and mb.data >= trunc(dia.data)
           and mb.data < trunc(dia.data) + 1

        union all
        -- what a day total holds beyond the movements of its day
        select 1 codigo_grande_grupo
           ,   ct.id_tipo_conta codigo_grupo
           ,   'B' origem
           ,   ct.codigo_banco codigo_subgrupo
           ,   ct.detalhes_1
           ,   ct.nome descricao_subgrupo
           ,   ct.ordem
           ,   'MOVIMENTO DO DIA SEM DOCUMENTO' documento
           ,   ct.nome parceiro
           ,   dia.data
           ,   dia.valor - dia.movimentos valor
          from conta_linha ct
          join (select dd.sequencial_conta_corrente
                   ,   dd.data
                   ,   dd.valor
                   ,   nvl((select sum(case when mb.tipo = 'D' then - mb.valor else mb.valor end)
                              from zelto_fin.movimento_bancario mb
                             where mb.sequencial_conta_corrente = dd.sequencial_conta_corrente
                               and mb.data >= trunc(dd.data)
                               and mb.data < trunc(dd.data) + 1), 0) movimentos
                  from dia dd) dia
            on dia.sequencial_conta_corrente = ct.sequencial_conta_corrente
         where round(dia.valor - dia.movimentos, 6) <> 0
       ) d
 where (:linha = 0
        or (    (d.codigo_grupo = :linha_grupo or (d.codigo_grupo is null and :linha_grupo is null))
            and d.origem = :linha_origem
            and (d.codigo_subgrupo = :linha_subgrupo or (d.codigo_subgrupo is null and :linha_subgrupo is null))
            and (d.detalhes_1 = :linha_detalhes_1 or (d.detalhes_1 is null and :linha_detalhes_1 is null))
            and (d.descricao_subgrupo = :linha_descricao
                 or (d.descricao_subgrupo is null and :linha_descricao is null))
            and d.ordem = :linha_ordem))
/* Clausula WHERE */
/* Clausula ORDER BY */
 order by d.codigo_grupo
     ,    d.codigo_subgrupo
     ,    d.detalhes_1
     ,    d.origem
     ,    d.data
     ,    d.documento
     ,    d.valor
