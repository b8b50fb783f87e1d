-- Qr_Detalhes_06_DiversosReceber: the documents behind the balance sheet lines of section 6,
-- sundry receivables (group 199): the open sundry titles.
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
        -- the open sundry titles of each commitment with an account, one row
        -- a title; a commitment whose titles add up to 0 has no line
        select 1 codigo_grande_grupo
           ,   199 codigo_grupo
           ,   rd.origem
           ,   rd.codigo_empenho codigo_subgrupo
           ,   null detalhes_1
           ,   rd.documento
           ,   cl.razao_social parceiro
           ,   rd.data_vencimento data
           ,   rd.valor_aberto valor
          from (select tr.*
                   ,   sum(tr.valor_aberto) over (partition by tr.origem, tr.codigo_empenho) total
                      -- one row per title (grouped by its key), so its open
                      -- amount is computed once
                  from (select t.origem
                           ,   t.codigo_empenho
                           ,   t.codigo_cliente
                           ,   nvl(t.numero_titulo, to_char(t.sequencial_titulo_receber)) documento
                           ,   nvl(t.data_vencimento, t.data_emissao) data_vencimento
                           ,   sum(zelto_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber, :data_base)) valor_aberto
                          from zelto_fin.titulo_receber t
                          join zelto_fin.especie_titulo et
                            on et.sequencial_especie_titulo = t.sequencial_especie_titulo
                         where t.origem = 'D'
                           and (t.data_baixa is null or t.data_baixa > :data_base)
                           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)
                           and t.data_emissao between :data_inicial and :data_final
                           and t.codigo_empresa = decode(:codigo_empresa, 0, t.codigo_empresa, :codigo_empresa)
                           and (:codigo_empresa <> 0
                                or t.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                           and not exists (select 1
                                             from zelto_fin.relacionamento_titulo_receber rtr
                                             join zelto_mat.nota_devolucao nd
                                               on nd.sequencial_nota_saida = rtr.sequencial_nota_saida
                                            where rtr.sequencial_titulo_receber = t.sequencial_titulo_receber)
                         group by t.sequencial_titulo_receber
                             ,    t.origem
                             ,    t.codigo_empenho
                             ,    t.codigo_cliente
                             ,    t.numero_titulo
                             ,    t.data_vencimento
                             ,    t.data_emissao
                       ) tr
               ) rd
          left join zelto_fin.cliente cl
            on cl.codigo_cliente = rd.codigo_cliente
         where rd.total <> 0
           and rd.valor_aberto <> 0
           and exists (select 1
                         from zelto_fis.conta_contabil ctb
                        where ctb.conta = rd.codigo_empenho)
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
