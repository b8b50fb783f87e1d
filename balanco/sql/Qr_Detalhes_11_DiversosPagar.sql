-- Qr_Detalhes_11_DiversosPagar: the documents behind the balance sheet lines of section 11,
-- sundry payables (group 299): the allocations of the open titles.
--
-- Parameters: those of Qr_Relatorio (:codigo_empresa, :codigo_empresa_local,
-- :data_inicial, :data_final, :data_base, :ocultar_saldo_zero), bound alike,
-- and the line asked for: :linha 0 gives the documents of every line of the
-- section; 1 only those of the line whose :linha_grupo, :linha_origem,
-- :linha_subgrupo and :linha_detalhes_1 are given (a null key part matches a
-- null), and whose caption is :linha_descricao: the lines are the accounting
-- accounts, and two accounts may share a number (each is its own line).
-- For every line the rows' valor add up to the line's saldo.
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
        -- the open sundry payable titles (origins D and T) allocated to
        -- commitments of payable groups, one row an allocation
        select 2 codigo_grande_grupo
           ,   299 codigo_grupo
           ,   tp.origem
           ,   ctb.conta codigo_subgrupo
           ,   ctb.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   nvl(tp.numero_titulo, to_char(tp.sequencial_titulo_pagar)) documento
           ,   f.razao_social parceiro
           ,   nvl(tp.data_vencimento, tp.data_emissao) data
           ,   round(zelto_fin.pkg_titulo_pagar.valor_aberto(tp.sequencial_titulo_pagar, :data_base)
                     * (ctp.valor / tp.valor), 2) valor
          from zelto_fin.titulo_pagar tp
          join zelto_fin.custo_titulo_pagar ctp
            on ctp.sequencial_titulo_pagar = tp.sequencial_titulo_pagar
          join zelto_ger.empenho emp
            on emp.codigo_empenho = ctp.codigo_empenho
          join zelto_ger.grupo_empenho ge
            on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho
          left join zelto_fis.conta_contabil ctb
            on ctb.codigo_conta_contabil = emp.codigo_conta_contabil
          left join zelto_mat.fornecedor f
            on f.codigo_fornecedor = tp.codigo_fornecedor
         where tp.origem in ('D', 'T')
           and (tp.data_baixa is null or tp.data_baixa > :data_base)
           and tp.codigo_empresa_local = decode(:codigo_empresa_local, 0, tp.codigo_empresa_local, :codigo_empresa_local)
           and tp.sequencial_titulo_pagar > 0
           and tp.data_emissao between :data_inicial and :data_final
           and tp.codigo_empresa = decode(:codigo_empresa, 0, tp.codigo_empresa, :codigo_empresa)
           and (:codigo_empresa <> 0
                or tp.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
           and ge.tipo = 'P'
       ) d
 where (:linha = 0
        or (    (d.codigo_grupo = :linha_grupo or (d.codigo_grupo is null and :linha_grupo is null))
            and d.origem = :linha_origem
            and (d.codigo_subgrupo = :linha_subgrupo or (d.codigo_subgrupo is null and :linha_subgrupo is null))
            and (d.detalhes_1 = :linha_detalhes_1 or (d.detalhes_1 is null and :linha_detalhes_1 is null))
            and (d.descricao_subgrupo = :linha_descricao
                 or (d.descricao_subgrupo is null and :linha_descricao is null))))
/* Clausula WHERE */
/* Clausula ORDER BY */
 order by d.codigo_grupo
     ,    d.codigo_subgrupo
     ,    d.detalhes_1
     ,    d.origem
     ,    d.data
     ,    d.documento
     ,    d.valor
