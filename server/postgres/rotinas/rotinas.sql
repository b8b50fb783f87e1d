-- The suite's server routines on PostgreSQL.
--
-- A routine schema.package.name is the function schema.package__name (the
-- dialect writes the call that way); a routine without package keeps its
-- name. Keys arrive as numeric (the module's parameters are numbers), dates
-- as timestamp, amounts leave as exact numeric. The meaning is the embedded
-- engine's (server/Routines.h), to the last millionth:
--
--  - "at a date" means at the end of that calendar day: everything dated on
--    the day counts, whatever its time;
--  - every stored amount is taken rounded half away from zero at the sixth
--    decimal before it is added (round(x, 6) on numeric does exactly that);
--  - a NULL argument gives NULL; an unknown key, or a key with a fraction,
--    gives the routine's empty answer (0 for amounts and quantities, NULL for
--    a rate that has no quote);
--  - text that is no number, given for a key, fails as the server fails
--    (ORA-01722).
--
-- A routine that answers NULL for a NULL argument is STRICT: the server
-- answers for it without the call.
--
-- The routines that only read are STABLE: inside one statement they see the
-- statement's own snapshot, so a balance sheet read while other sessions
-- write never mixes the picture before a commit with the one after it. They
-- run with the caller's rights (the suite's users read the tables they use).
-- The few that read the suite's users or keep session state run with their
-- owner's rights and a fixed search path.
--
-- Keys are looked up as bigint: compared as numeric, the key columns'
-- indexes would not serve.

------------------------------------------------------------------------------
-- A key argument as the lookups take it: NULL for a fraction or a value out
-- of range (it names nothing).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto.chave_inteira(p_valor numeric)
RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_valor = trunc(p_valor) AND abs(p_valor) <= 9000000000000000000
                THEN p_valor::bigint END
$$;

-- The first moment of the day after the one holding p_data.
CREATE OR REPLACE FUNCTION zelto.fim_do_dia(p_data timestamp)
RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT date_trunc('day', p_data) + interval '1 day'
$$;

------------------------------------------------------------------------------
-- zelto_fin.saldo_anterior(conta, dia): the balance carried into the day,
-- that is the balance at the end of the last day before it with day totals.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fin.saldo_anterior(p_conta numeric, p_dia timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_conta bigint := zelto.chave_inteira(p_conta);
    v_saldo bigint;
BEGIN
    IF v_conta IS NULL THEN
        RETURN 0;
    END IF;
    SELECT h.saldo_milionesimos INTO v_saldo
      FROM zelto_fin.historico_saldo_conta h
     WHERE h.sequencial_conta_corrente = v_conta
       AND h.data < date_trunc('day', p_dia)
     ORDER BY h.data DESC
     LIMIT 1;
    RETURN round(coalesce(v_saldo, 0) / 1000000.0, 6);
END
$$;

------------------------------------------------------------------------------
-- Open amounts: the title's value less what settled it up to the end of the
-- day; 0 once the title was settled in full (data_baixa) on or before that day.
-- zelto_fin.valor_em_aberto is that rule, for the receivables and the payables
-- alike: given the title's value, its settlement day and what was paid of it
-- up to the end of the day. A plain expression, so the server writes it into
-- the routine's own statement: what was paid is summed only for a title not
-- yet settled by then.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fin.valor_em_aberto(p_valor numeric, p_baixa timestamp,
                                                     p_data timestamp, p_pago numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN date_trunc('day', p_baixa) <= date_trunc('day', p_data) THEN 0
                ELSE round(p_valor, 6) - coalesce(p_pago, 0)
           END
$$;

CREATE OR REPLACE FUNCTION zelto_fin.pkg_titulo_receber__valor_aberto(p_titulo numeric,
                                                                      p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_titulo bigint := zelto.chave_inteira(p_titulo);
    v_valor numeric;
    v_baixa timestamp;
BEGIN
    SELECT t.valor, t.data_baixa INTO v_valor, v_baixa
      FROM zelto_fin.titulo_receber t
     WHERE t.sequencial_titulo_receber = v_titulo;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    RETURN zelto_fin.valor_em_aberto(v_valor, v_baixa, p_data,
                                     (SELECT sum(round(r.valor, 6))
                                        FROM zelto_fin.recebimento_titulo r
                                       WHERE r.sequencial_titulo_receber = v_titulo
                                         AND r.data < zelto.fim_do_dia(p_data)));
END
$$;

CREATE OR REPLACE FUNCTION zelto_fin.pkg_titulo_pagar__valor_aberto(p_titulo numeric,
                                                                    p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_titulo bigint := zelto.chave_inteira(p_titulo);
    v_valor numeric;
    v_baixa timestamp;
BEGIN
    SELECT t.valor, t.data_baixa INTO v_valor, v_baixa
      FROM zelto_fin.titulo_pagar t
     WHERE t.sequencial_titulo_pagar = v_titulo;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    RETURN zelto_fin.valor_em_aberto(v_valor, v_baixa, p_data,
                                     (SELECT sum(round(x.valor, 6))
                                        FROM zelto_fin.transacao_titulo_pagar x
                                       WHERE x.sequencial_titulo_pagar = v_titulo
                                         AND x.data < zelto.fim_do_dia(p_data)));
END
$$;

------------------------------------------------------------------------------
-- zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(titulo, data): what
-- the advance title paid of other titles up to the end of the day.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fin.pkg_titulo_pagar__valorcompensacaoadiantamento(
    p_titulo numeric, p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
BEGIN
    RETURN coalesce((SELECT sum(round(p.valor_pago, 6))
                       FROM zelto_fin.pagamento_tit_com_adiantamento p
                       JOIN zelto_fin.transacao_titulo_pagar t
                         ON t.id_transacao_titulo_pagar = p.id_transacao_titulo_pagar
                      WHERE p.sequencial_titulo_adiantamento = zelto.chave_inteira(p_titulo)
                        AND t.data < zelto.fim_do_dia(p_data)), 0);
END
$$;

------------------------------------------------------------------------------
-- zelto_fin.valor_indice(indice, data): the rate of the index in national
-- currency, its last quote up to the end of the day; 1 for the national
-- currency itself; NULL when never quoted by then.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fin.valor_indice(p_indice numeric, p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_indice bigint := zelto.chave_inteira(p_indice);
BEGIN
    IF v_indice IS NULL THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM zelto.config_zelto c
                WHERE c.id_config = 1 AND c.moeda_nacional = v_indice) THEN
        RETURN 1;
    END IF;
    RETURN (SELECT q.valor
              FROM zelto_fin.cotacao_indice q
             WHERE q.codigo_indice = v_indice
               AND q.data < zelto.fim_do_dia(p_data)
             ORDER BY q.data DESC
             LIMIT 1);
END
$$;

------------------------------------------------------------------------------
-- zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(adiantamento,
-- data): what the supplier paid back of the advance up to the end of the day,
-- in national currency. Each reimbursing receivable counts what was received
-- of it; a title in another currency is converted at its closing rate or,
-- without one (0), at the index's quote on its issue day; a title with no
-- rate at all does not count.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fin.pkg_adiantamento_fornecedor__valor_ressarcimento(
    p_adiantamento numeric, p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_moeda bigint;
    v_nacional numeric := 0;
    v_outras numeric := 0;
    v_recebido numeric;
    v_taxa numeric;
    t record;
BEGIN
    SELECT c.moeda_nacional INTO v_moeda FROM zelto.config_zelto c WHERE c.id_config = 1;
    FOR t IN SELECT tr.sequencial_titulo_receber, tr.codigo_indice, tr.valor_fechamento_cambio,
                    tr.data_emissao, tr.valor
               FROM zelto_fin.adiantamento_resarcimento r
               JOIN zelto_fin.titulo_receber tr
                 ON tr.sequencial_titulo_receber = r.sequencial_titulo_receber
              WHERE r.id_adiantamento_fornecedor = zelto.chave_inteira(p_adiantamento)
    LOOP
        v_recebido := round(t.valor, 6)
                    - zelto_fin.pkg_titulo_receber__valor_aberto(t.sequencial_titulo_receber,
                                                                p_data);
        IF t.codigo_indice IS NOT DISTINCT FROM v_moeda THEN
            v_nacional := v_nacional + v_recebido;
            CONTINUE;
        END IF;
        v_taxa := t.valor_fechamento_cambio;
        IF v_taxa = 0 THEN
            v_taxa := zelto_fin.valor_indice(t.codigo_indice, t.data_emissao);
        END IF;
        IF v_taxa IS NOT NULL THEN
            v_outras := v_outras + v_recebido * v_taxa;
        END IF;
    END LOOP;
    RETURN v_nacional + round(v_outras, 6);
END
$$;

------------------------------------------------------------------------------
-- zelto_mat.estoque_atual_almoxarifado(material, almoxarifado, data): the
-- quantity in the location at the end of the day.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_mat.estoque_atual_almoxarifado(p_material numeric,
                                                                p_almoxarifado numeric,
                                                                p_data timestamp)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_material bigint := zelto.chave_inteira(p_material);
    v_almoxarifado bigint := zelto.chave_inteira(p_almoxarifado);
    v_quantidade numeric;
    v_ultimo timestamp;
    v_milionesimos bigint;
BEGIN
    IF v_material IS NULL OR v_almoxarifado IS NULL THEN
        RETURN 0;
    END IF;
    -- On or after the day of the last movement the stock row's own quantity.
    SELECT e.quantidade, e.data_ultimo_movimento INTO v_quantidade, v_ultimo
      FROM zelto_mat.estoque e
     WHERE e.codigo_almoxarifado = v_almoxarifado
       AND e.codigo_material = v_material;
    IF v_ultimo < zelto.fim_do_dia(p_data) THEN
        RETURN v_quantidade;
    END IF;
    SELECT h.quantidade_milionesimos INTO v_milionesimos
      FROM zelto_mat.historico_estoque h
     WHERE h.codigo_material = v_material
       AND h.codigo_almoxarifado = v_almoxarifado
       AND h.data < zelto.fim_do_dia(p_data)
     ORDER BY h.data DESC
     LIMIT 1;
    RETURN round(coalesce(v_milionesimos, 0) / 1000000.0, 6);
END
$$;

------------------------------------------------------------------------------
-- zelto_mat.custo_medio(material, data, empresa): the value over the quantity
-- of all the company's entries of the material up to the end of the day; 0
-- before the first entry.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_mat.custo_medio(p_material numeric, p_data timestamp,
                                                 p_empresa numeric)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_material bigint := zelto.chave_inteira(p_material);
    v_empresa bigint := zelto.chave_inteira(p_empresa);
    v_fim timestamp := zelto.fim_do_dia(p_data);
    v_dia timestamp;
    v_quantidade numeric;
    v_valor numeric;
BEGIN
    IF v_material IS NULL OR v_empresa IS NULL THEN
        RETURN 0;
    END IF;
    -- After the last entry the cost is the latest row's, kept apart.
    SELECT a.data, a.quantidade_milionesimos, a.valor_milionesimos
      INTO v_dia, v_quantidade, v_valor
      FROM zelto_mat.custo_medio_atual a
     WHERE a.codigo_material = v_material
       AND a.codigo_empresa = v_empresa;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF v_dia >= v_fim THEN
        v_quantidade := NULL;
        SELECT h.quantidade_milionesimos, h.valor_milionesimos INTO v_quantidade, v_valor
          FROM zelto_mat.historico_custo_medio h
         WHERE h.codigo_material = v_material
           AND h.codigo_empresa = v_empresa
           AND h.data < v_fim
         ORDER BY h.data DESC
         LIMIT 1;
    END IF;
    IF v_quantidade > 0 THEN
        RETURN v_valor / v_quantidade;
    END IF;
    RETURN 0;
END
$$;

------------------------------------------------------------------------------
-- zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(boletim, tipo): 'T' the
-- value returned; 'D' what of it is still to be given back; NULL for any
-- other kind.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_ven.pkg_boletim_ocorrencia_dev__valor_saldo(p_boletim numeric,
                                                                            p_tipo text)
RETURNS numeric LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_boletim bigint := zelto.chave_inteira(p_boletim);
    v_saldo numeric;
BEGIN
    IF p_tipo NOT IN ('D', 'T') THEN
        RETURN NULL;
    END IF;
    v_saldo := coalesce((SELECT sum(round(i.valor_total, 6))
                           FROM zelto_ven.boletim_ocorrencia_dev_item i
                          WHERE i.id_boletim_ocorrencia_dev = v_boletim), 0);
    IF p_tipo = 'D' THEN
        v_saldo := v_saldo - coalesce((SELECT sum(round(b.valor, 6))
                                         FROM zelto_ven.boletim_ocorrencia_dev_baixa b
                                        WHERE b.id_boletim_ocorrencia_dev = v_boletim), 0);
    END IF;
    RETURN v_saldo;
END
$$;

------------------------------------------------------------------------------
-- zelto.permissao_empresa(empresa): 1 when the session's user (as USER
-- answers) is active and may see the company, else 0. It reads the suite's
-- users, which the users themselves may not read.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto.permissao_empresa(p_empresa numeric)
RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1
                 FROM zelto.usuario_empresa ue
                 JOIN zelto.usuario u ON u.usuario = ue.usuario
                WHERE ue.usuario = upper(session_user::text)
                  AND ue.codigo_empresa = zelto.chave_inteira(p_empresa)
                  AND u.ativo = 1) THEN
        RETURN 1;
    END IF;
    RETURN 0;
END
$$;

------------------------------------------------------------------------------
-- The session's current company (zelto.pkg_zelto.get_empresa / set_empresa)
-- and national-language settings (zelto.set_nls_parameters): values of the
-- session, gone when it ends.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto.pkg_zelto__get_empresa()
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT nullif(current_setting('zelto.empresa', true), '')::numeric
$$;

CREATE OR REPLACE FUNCTION zelto.pkg_zelto__set_empresa(p_empresa numeric)
RETURNS void LANGUAGE sql VOLATILE AS $$
    SELECT set_config('zelto.empresa', coalesce(p_empresa::text, ''), false);
$$;

CREATE OR REPLACE FUNCTION zelto.set_nls_parameters()
RETURNS void LANGUAGE sql VOLATILE AS $$
    SELECT set_config('zelto.nls_language', 'BRAZILIAN PORTUGUESE', false),
           set_config('zelto.nls_territory', 'BRAZIL', false),
           set_config('zelto.nls_date_format', 'DD/MM/YYYY', false),
           set_config('zelto.nls_numeric_characters', ',.', false);
$$;

------------------------------------------------------------------------------
-- zelto.pkg_erro.mensagem_erro(texto): the readable Portuguese message for a
-- raw error text. A user error of the suite (ORA-20000 to ORA-20999) gives
-- its own text without the code; a known ORA- code a plain sentence;
-- anything else comes back unchanged. NULL or empty in, NULL out.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto.pkg_erro__mensagem_erro(p_texto text)
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    v_codigos int[] := '{}';
    v_inicios int[] := '{}';
    v_pos int := 1;
    v_achou int;
    v_em int;
    v_digitos text;
    v_inicio int;
    v_resto text;
    v_corte int;
    v_mensagem text;
    i int;
BEGIN
    IF p_texto IS NULL OR p_texto = '' THEN
        RETURN NULL;
    END IF;
    -- Every "ORA-nnnnn" of the text, in order, and where its own text begins.
    LOOP
        v_achou := strpos(substr(p_texto, v_pos), 'ORA-');
        EXIT WHEN v_achou = 0;
        v_em := v_pos + v_achou - 1;
        v_pos := v_em + 4;
        v_digitos := substr(p_texto, v_em + 4, 5);
        EXIT WHEN length(v_digitos) < 5;
        CONTINUE WHEN v_digitos !~ '^[0-9]{5}$';
        v_inicio := v_em + 9;
        IF substr(p_texto, v_inicio, 1) = ':' THEN
            v_inicio := v_inicio + 1;
        END IF;
        v_codigos := v_codigos || v_digitos::int;
        v_inicios := v_inicios || v_inicio;
    END LOOP;
    -- The suite's own errors say what is wrong in their own words.
    FOR i IN 1 .. coalesce(array_length(v_codigos, 1), 0) LOOP
        CONTINUE WHEN v_codigos[i] NOT BETWEEN 20000 AND 20999;
        v_resto := substr(p_texto, v_inicios[i]);
        v_corte := strpos(v_resto, E'\n');
        IF v_corte > 0 THEN
            v_resto := substr(v_resto, 1, v_corte - 1);
        END IF;
        v_corte := strpos(v_resto, 'ORA-');
        IF v_corte > 0 THEN
            v_resto := substr(v_resto, 1, v_corte - 1);
        END IF;
        v_resto := btrim(v_resto, E' \t\n\r\f\v');
        RETURN CASE WHEN v_resto = '' THEN p_texto ELSE v_resto END;
    END LOOP;
    FOR i IN 1 .. coalesce(array_length(v_codigos, 1), 0) LOOP
        v_mensagem := CASE v_codigos[i]
            -- @mensagens-erro: one WHEN a line of server/sql/mensagens_erro.txt
        END;
        IF v_mensagem IS NOT NULL THEN
            RETURN v_mensagem;
        END IF;
    END LOOP;
    RETURN p_texto;
END
$$;

------------------------------------------------------------------------------
-- zelto_fis.pkg_inconsistencia_contabil: the inconsistencies the online
-- accounting found wait in the session (adiciona_inconsistencia) until
-- grava_inconsistencia records them for the session's user, or
-- zera_inconsistencia forgets them. The waiting list is a temporary table,
-- private to the session and gone with it.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION zelto_fis.pkg_inconsistencia_contabil__adiciona_inconsistencia(
    p_codigo_empresa numeric, p_data timestamp, p_chave numeric, p_especie text,
    p_documento text, p_descricao_erro text)
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF to_regclass('pg_temp.zelto_inconsistencia_pendente') IS NULL THEN
        CREATE TEMPORARY TABLE zelto_inconsistencia_pendente (
            ordem          bigint GENERATED ALWAYS AS IDENTITY,
            codigo_empresa bigint,
            data           timestamp(0),
            chave          bigint,
            especie        text,
            documento      text,
            descricao_erro text
        );
    END IF;
    INSERT INTO pg_temp.zelto_inconsistencia_pendente
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (trunc(p_codigo_empresa)::bigint, p_data, trunc(p_chave)::bigint,
            nullif(p_especie, ''), nullif(p_documento, ''), nullif(p_descricao_erro, ''));
END
$$;

CREATE OR REPLACE FUNCTION zelto_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    -- It writes as the table's owner: only for a session whose role password
    -- was checked, as the table's own policy would ask.
    PERFORM zelto.papel_habilitado();
    IF to_regclass('pg_temp.zelto_inconsistencia_pendente') IS NULL THEN
        RETURN;
    END IF;
    -- The next numbers of the table, as the embedded engine gives them: two
    -- sessions recording at once take turns.
    LOCK TABLE zelto_fis.inconsistencia_contabilizacao IN SHARE ROW EXCLUSIVE MODE;
    INSERT INTO zelto_fis.inconsistencia_contabilizacao
        (id_inconsistencia, codigo_empresa, data, chave, especie, documento, descricao_erro,
         usuario)
    SELECT coalesce((SELECT max(i.id_inconsistencia)
                       FROM zelto_fis.inconsistencia_contabilizacao i), 0)
           + row_number() OVER (ORDER BY p.ordem),
           p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro,
           upper(session_user::text)
      FROM pg_temp.zelto_inconsistencia_pendente p;
END
$$;

CREATE OR REPLACE FUNCTION zelto_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF to_regclass('pg_temp.zelto_inconsistencia_pendente') IS NOT NULL THEN
        DELETE FROM pg_temp.zelto_inconsistencia_pendente;
    END IF;
END
$$;
