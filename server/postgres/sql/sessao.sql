-- What a session of the suite keeps for itself on PostgreSQL, and the
-- enabling of the application role.
--
-- The IN-list (zelto.clausula_in) and the hand-over rows (zelto.zelto_session)
-- are views of tables shared by all sessions (zelto.clausula_in_sessoes,
-- zelto.zelto_session_sessoes) that show, fill and empty only the rows of
-- the session that looks: each row carries the key of the session that wrote
-- it. Users are granted the views only, never the shared tables.

-- The key of this session: the server process and the moment it started, so
-- that a later session on a reused process number never sees the rows of an
-- ended one (those rows go when the number comes back). Kept in the setting
-- zelto.sessao; a setting not made by this process is made again.
CREATE FUNCTION zelto.sessao_atual() RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    processo text := pg_backend_pid()::text;
    minha_chave text := current_setting('zelto.sessao', true);
BEGIN
    IF minha_chave IS NULL OR split_part(minha_chave, ':', 1) <> processo THEN
        SELECT processo || ':' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS')
          INTO minha_chave
          FROM pg_stat_activity a
         WHERE a.pid = pg_backend_pid();
        IF current_setting('transaction_read_only') = 'off' THEN
            DELETE FROM zelto.clausula_in_sessoes
             WHERE sessao LIKE processo || ':%' AND sessao <> minha_chave;
            DELETE FROM zelto.zelto_session_sessoes
             WHERE sessao LIKE processo || ':%' AND sessao <> minha_chave;
        END IF;
        PERFORM set_config('zelto.sessao', minha_chave, false);
    END IF;
    RETURN minha_chave;
END $$;

-- SET ROLE <role> IDENTIFIED BY <password>: the role must be granted to the
-- user who logged in (in the suite's tables and on the server) and the
-- password must match the one stored for the role (a bcrypt hash). The
-- caller then switches to the role; the server refuses the switch to a role
-- the user is not a member of.
CREATE FUNCTION zelto.habilita_papel(p_papel text, p_senha text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    nome text := upper(p_papel);
    hash text;
BEGIN
    SELECT p.senha_hash INTO hash
      FROM zelto.papel p
      JOIN zelto.usuario_papel up ON up.papel = p.papel
     WHERE up.usuario = upper(session_user::text) AND p.papel = nome;
    IF NOT FOUND OR NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = nome)
       OR NOT pg_has_role(session_user, nome, 'MEMBER') THEN
        RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', nome;
    END IF;
    IF hash IS NULL OR p_senha IS NULL OR public.crypt(p_senha, hash) <> hash THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', nome;
    END IF;
    RETURN 1;
END $$;

REVOKE ALL ON FUNCTION zelto.habilita_papel(text, text) FROM PUBLIC;

-- Right after the login: the server has checked the password; the suite then
-- lets in only its own users, and an inactive one is told the account is
-- locked, as the embedded engine tells it. It reads the suite's users, which
-- the users themselves may not read.
CREATE FUNCTION zelto.confere_usuario() RETURNS integer
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    ativo_ numeric;
BEGIN
    SELECT u.ativo INTO ativo_ FROM zelto.usuario u WHERE u.usuario = upper(session_user::text);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-01017: invalid username/password; logon denied';
    END IF;
    IF ativo_ IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'ORA-28000: the account is locked';
    END IF;
    RETURN 1;
END $$;

REVOKE ALL ON FUNCTION zelto.confere_usuario() FROM PUBLIC;

-- Whether the user who logged in may change the schema: an active user
-- holding the suite's role DBA, as on the embedded engine. The server's own
-- grants decide as well: the application role has none that change the
-- schema, so a session switched to it is refused by the server whatever this says.
CREATE FUNCTION zelto.pode_definir() RETURNS integer
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
BEGIN
    RETURN (SELECT count(*)::integer FROM zelto.usuario_papel up
              JOIN zelto.usuario u ON u.usuario = up.usuario
             WHERE up.usuario = upper(session_user::text) AND up.papel = 'DBA' AND u.ativo = 1);
END $$;

REVOKE ALL ON FUNCTION zelto.pode_definir() FROM PUBLIC;
