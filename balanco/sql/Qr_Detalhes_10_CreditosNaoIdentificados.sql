-- Qr_Detalhes_10_CreditosNaoIdentificados: the documents behind the balance sheet lines of section 10,
-- unidentified bank credits (origem CI): the credits still open.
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
     ,   credito as (
       -- bank credits with their movement, account and agency (section 10)
       select ci.id_credito_indefinido
          ,   ci.tipo
          ,   ci.valor
          ,   ci.data_devolucao
          ,   case when ci.usuario_estorno is not null then 1 else 0 end estornado
          ,   mb.sequencial_movimento_bancario
          ,   mb.data data_movimento
          ,   mb.documento
          ,   cc.codigo_empresa
          ,   cc.numero_conta
          ,   ag.codigo_banco
         from zelto_fin.credito_indefinido ci
         join zelto_fin.movimento_bancario mb
           on mb.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
         join zelto_fin.conta_corrente cc
           on cc.sequencial_conta_corrente = mb.sequencial_conta_corrente
         join zelto_fin.agencia ag
           on ag.sequencial_agencia = cc.sequencial_agencia
        where cc.codigo_empresa = decode(:codigo_empresa, 0, cc.codigo_empresa, :codigo_empresa)
          and (:codigo_empresa <> 0
               or cc.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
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
        -- the credits still unidentified at the base date, one row a credit
        select 2 codigo_grande_grupo
           ,   202 codigo_grupo
           ,   'CI' origem
           ,   2 codigo_subgrupo
           ,   null detalhes_1
           ,   nvl(cni.documento, to_char(cni.sequencial_movimento_bancario)) documento
           ,   cc.nome parceiro
           ,   cni.data_movimento data
           ,   cni.saldo valor
          from (select idf.codigo_empresa
                   ,   idf.id_credito_indefinido
                   ,   idf.sequencial_movimento_bancario
                   ,   idf.data_movimento
                   ,   idf.documento
                   ,   idf.valor - sum(idf.valor_identificado) saldo
                  from (
                        -- Titulo
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   case when rt.id_recebimento_titulo is null then 0
                                    else rt.valor_liquido
                               end valor_identificado
                          from credito c
                          left join zelto_fin.credito_identificado cid
                            on cid.id_credito_indefinido = c.id_credito_indefinido
                          left join zelto_fin.recebimento_titulo rt
                            on rt.id_recebimento_titulo = cid.id_recebimento_titulo
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and (rt.data is null or rt.data <= :data_base)

                        union all
                        -- Cheque
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   mcp.valor_liquido valor_identificado
                          from credito c
                          join zelto_fin.movimento_cheque_pre mcp
                            on mcp.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and mcp.data <= :data_base

                        union all
                        -- Devolucao
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   mbd.valor valor_identificado
                          from credito c
                          join zelto_fin.credito_identificado_devolucao cid
                            on cid.id_credito_indefinido = c.id_credito_indefinido
                          join zelto_fin.movimento_bancario mbd
                            on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and mbd.data <= :data_base

                        union all
                        -- Pendente
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   0 valor_identificado
                          from credito c
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and not exists (select 1
                                             from zelto_fin.recebimento_titulo rt
                                            where rt.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                                              and rt.data <= :data_base)
                           and not exists (select 1
                                             from zelto_fin.movimento_cheque_pre mcp
                                            where mcp.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                                              and mcp.data <= :data_base)
                           and not exists (select 1
                                             from zelto_fin.credito_identificado_devolucao cid
                                             join zelto_fin.movimento_bancario mbd
                                               on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                                            where cid.id_credito_indefinido = c.id_credito_indefinido
                                              and mbd.data <= :data_base)

                        union all
                        -- Pendente Indevido
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   0 valor_identificado
                          from credito c
                         where c.tipo = 'V'
                           and c.data_movimento between :data_inicial and :data_final
                           and (c.data_devolucao is null or c.data_devolucao >= :data_base)

                        union all
                        -- Devolucao Indevido
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   c.valor valor_identificado
                          from credito c
                         where c.tipo = 'V'
                           and c.data_devolucao between :data_inicial and :data_final
                       ) idf
                 group by idf.codigo_empresa
                     ,    idf.id_credito_indefinido
                     ,    idf.sequencial_movimento_bancario
                     ,    idf.data_movimento
                     ,    idf.codigo_banco
                     ,    idf.numero_conta
                     ,    idf.documento
                     ,    idf.valor
                     ,    idf.estornado
                having idf.valor - sum(idf.valor_identificado) > 0
                   and idf.estornado = 0
               ) cni
          join zelto_fin.movimento_bancario mb
            on mb.sequencial_movimento_bancario = cni.sequencial_movimento_bancario
          join zelto_fin.conta_corrente cc
            on cc.sequencial_conta_corrente = mb.sequencial_conta_corrente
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
