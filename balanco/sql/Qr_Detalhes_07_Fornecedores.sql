-- Qr_Detalhes_07_Fornecedores: the documents behind the balance sheet lines of section 7,
-- suppliers (origem M): the allocations of the open titles to commitment 57.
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
        -- the open payable titles allocated to commitment 57, one row an
        -- allocation: the title's open amount times the allocation's share
        select 2 codigo_grande_grupo
           ,   201 codigo_grupo
           ,   'M' origem
           ,   57 codigo_subgrupo
           ,   null detalhes_1
           ,   nvl(tp.numero_titulo, to_char(tp.sequencial_titulo_pagar)) documento
           ,   f.razao_social parceiro
           ,   nvl(tp.data_vencimento, tp.data_emissao) data
           ,   round(zelto_fin.pkg_titulo_pagar.valor_aberto(tp.sequencial_titulo_pagar, :data_base)
                     * (ctp.valor / tp.valor), 2) valor
          from zelto_fin.custo_titulo_pagar ctp
          join zelto_fin.titulo_pagar tp
            on tp.sequencial_titulo_pagar = ctp.sequencial_titulo_pagar
          left join zelto_mat.fornecedor f
            on f.codigo_fornecedor = tp.codigo_fornecedor
         where ctp.codigo_empenho = 57
           and exists (select 1
                         from zelto_fis.conta_contabil ctb
                         join zelto_ger.grupo_empenho ge
                           on ge.codigo_grupo_empenho = ctb.codigo_grupo_empenho
                        where ctb.conta = 57)
           and (tp.data_baixa is null or tp.data_baixa > :data_base)
           and tp.codigo_empresa_local = decode(:codigo_empresa_local, 0, tp.codigo_empresa_local, :codigo_empresa_local)
           and tp.sequencial_titulo_pagar > 0
           and tp.data_emissao between :data_inicial and :data_final
           and tp.codigo_empresa = decode(:codigo_empresa, 0, tp.codigo_empresa, :codigo_empresa)
           and (:codigo_empresa <> 0
                or tp.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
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
