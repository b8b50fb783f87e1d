-- Qr_Detalhes_09_AdiantamentosClientes: the documents behind the balance sheet lines of section 9,
-- customer advances (origem AC): the credits not yet identified.
--
-- Parameters: those of Qr_Relatorio (:codigo_empresa, :codigo_empresa_local,
-- :data_inicial, :data_final, :data_base, :ocultar_saldo_zero), bound alike,
-- and the line asked for: :linha 0 gives the documents of every line of the
-- section; 1 only those of the line whose :linha_grupo, :linha_origem,
-- :linha_subgrupo and :linha_detalhes_1 are given (a null key part matches a
-- null). For every line the rows' valor add up to the line's saldo.
with empresa_permitida as (
       -- companies the session's user may see: "all companies" means these
       select e.codigo_empresa
         from zelto_fis.empresa e
        where zelto.permissao_empresa(e.codigo_empresa) = 1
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
        -- the customer advances received in the period and not yet
        -- identified at the base date, one row a credit
        select 2 codigo_grande_grupo
           ,   202 codigo_grupo
           ,   'AC' origem
           ,   1 codigo_subgrupo
           ,   null detalhes_1
           ,   nvl(mb.documento, to_char(mb.sequencial_movimento_bancario)) documento
           ,   nvl(cl.razao_social, cc.nome) parceiro
           ,   mb.data
           ,   ci.valor
               - (nvl((select sum(rt.valor_liquido)
                         from zelto_fin.recebimento_titulo rt
                        where rt.sequencial_movimento_bancario = mb.sequencial_movimento_bancario
                          and rt.data <= :data_base), 0)
                  + nvl((select sum(mcp.valor_liquido)
                           from zelto_fin.movimento_cheque_pre mcp
                          where mcp.sequencial_movimento_bancario = mb.sequencial_movimento_bancario
                            and mcp.data <= :data_base), 0)
                  + nvl((select sum(mbd.valor)
                           from zelto_fin.credito_identificado_devolucao cid
                           join zelto_fin.movimento_bancario mbd
                             on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                          where cid.id_credito_indefinido = ci.id_credito_indefinido
                            and mbd.data <= :data_base), 0)) valor
          from zelto_fin.credito_indefinido ci
          join zelto_fin.movimento_bancario mb
            on mb.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
          join zelto_fin.conta_corrente cc
            on cc.sequencial_conta_corrente = mb.sequencial_conta_corrente
          join zelto_fin.agencia ag
            on ag.sequencial_agencia = cc.sequencial_agencia
          join zelto_fis.empresa em
            on em.codigo_empresa = cc.codigo_empresa
          left join zelto_fin.cliente cl
            on cl.codigo_cliente = ci.codigo_cliente
         where ci.tipo = 'A'
           and mb.data between :data_inicial and :data_final
           and mb.data <= :data_base
           and cc.codigo_empresa = decode(:codigo_empresa, 0, cc.codigo_empresa, :codigo_empresa)
           and (:codigo_empresa <> 0
                or cc.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
           and ((ci.data_identificacao is null and ci.usuario_estorno is null)
                or ci.data_identificacao > :data_base)
       ) d
 where (:linha = 0
        or (    (d.codigo_grupo = :linha_grupo or (d.codigo_grupo is null and :linha_grupo is null))
            and d.origem = :linha_origem
            and (d.codigo_subgrupo = :linha_subgrupo or (d.codigo_subgrupo is null and :linha_subgrupo is null))
            and (d.detalhes_1 = :linha_detalhes_1 or (d.detalhes_1 is null and :linha_detalhes_1 is null))))
/* Clausula WHERE */
/* Clausula ORDER BY */
 order by d.codigo_grupo
     ,    d.codigo_subgrupo
     ,    d.detalhes_1
     ,    d.origem
     ,    d.data
     ,    d.documento
     ,    d.valor
