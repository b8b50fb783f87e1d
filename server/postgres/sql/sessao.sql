-- The enabling of the application role on PostgreSQL.
--
-- What a session keeps for itself (the IN-list zelto.clausula_in, the
-- hand-over rows zelto.zelto_session) is not here: those rows live in the
-- session's driver, which binds them to each statement that reads them
-- (platform/db/postgres/ClientTables.h). The server holds nothing of a
-- session that outlives it, so nothing grows with the number of sessions,
-- a read-only standby answers them, and a pooled server session hands none
-- of one client's rows to the next. Every statement on them still asks for
-- the role's mark (zelto.papel_habilitado), as the suite's tables do.

-- The application role and its password.
--
-- Every user is a member of the application role, so the server lets any of
-- his sessions switch to it, whatever client it uses (psql, any driver). The
-- role's password is what the suite asks besides: the suite's tables answer
-- a session switched to the role only while it carries the server's mark
-- that its role password was checked in this very server session. The mark
-- (the setting zelto.papel_sessao) is an HMAC, keyed by a secret that only
-- the administrator reads, of the user, the server process and the moment
-- the server started: a user may set the setting by hand but cannot make its
-- value, and a value seen in one session is worth nothing in another, but
-- for a later session of the same user on the same process number before
-- the server restarts (seen only by code run in an enabled session).
-- Every table of the suite has row security whose one policy asks for the
-- mark (zelto.papel_habilitado): without it a statement is refused
-- (ORA-01031) before it reads or writes a row. Nothing here writes, so it
-- works the same on a read-only standby.

-- The key of the marks, made with the database; the administrator's alone.
CREATE TABLE zelto.segredo_papel (
    id integer PRIMARY KEY CHECK (id = 1),
    segredo bytea NOT NULL CHECK (octet_length(segredo) >= 32)
);
INSERT INTO zelto.segredo_papel (id, segredo) VALUES (1, public.gen_random_bytes(32));
REVOKE ALL ON zelto.segredo_papel FROM PUBLIC;

-- The mark of this server session: the user, the server process and the
-- moment the server started (the process's own start is hidden from an
-- administrator who is no superuser, and reading it costs several times
-- more; the policies ask for the mark in every statement, also in those of a
-- routine called for each row).
CREATE FUNCTION zelto.marca_sessao() RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    SELECT encode(public.hmac(convert_to(session_user::text || ':' || pg_backend_pid()::text
                                         || ':' || extract(epoch FROM
                                                           pg_postmaster_start_time())::text,
                                         'UTF8'),
                              s.segredo, 'sha256'::text), 'hex')
      FROM zelto.segredo_papel s
     WHERE s.id = 1
$$;

REVOKE ALL ON FUNCTION zelto.marca_sessao() FROM PUBLIC;

-- The proof a program keeps to enable the role again on a new server session
-- after it lost the one where the password was checked (it keeps no
-- password): an HMAC of the user, the role and the role's stored hash, so a
-- new role password makes every kept proof worthless.
CREATE FUNCTION zelto.prova_papel(p_papel text, p_hash text) RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
    SELECT encode(public.hmac(convert_to('renova:' || session_user::text || ':' || p_papel
                                         || ':' || p_hash, 'UTF8'),
                              s.segredo, 'sha256'::text), 'hex')
      FROM zelto.segredo_papel s
     WHERE s.id = 1
$$;

REVOKE ALL ON FUNCTION zelto.prova_papel(text, text) FROM PUBLIC;

-- Whether this session carries the mark; refused (ORA-01031) when not. The
-- policies call it as (SELECT zelto.papel_habilitado()), once per statement.
-- PARALLEL UNSAFE: in a parallel worker pg_backend_pid() is the worker's, so
-- a statement that reads the suite's tables runs in the session's process.
CREATE FUNCTION zelto.papel_habilitado() RETURNS boolean
    LANGUAGE plpgsql STABLE PARALLEL UNSAFE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    marca text := current_setting('zelto.papel_sessao', true);
BEGIN
    -- zelto.marca_sessao() written out: one plan kept by the function, where
    -- a call of the SQL function would be planned again at every statement.
    IF marca IS NOT NULL AND marca = (
        SELECT encode(public.hmac(convert_to(session_user::text || ':' || pg_backend_pid()::text
                                             || ':' || extract(epoch FROM
                                                               pg_postmaster_start_time())::text,
                                             'UTF8'),
                                  s.segredo, 'sha256'::text), 'hex')
          FROM zelto.segredo_papel s
         WHERE s.id = 1) THEN
        RETURN true;
    END IF;
    -- The administrator who owns the suite's tables (or a superuser) reads
    -- his session's own lists as he reads the tables, unasked.
    IF EXISTS (SELECT 1 FROM pg_roles r
                WHERE r.rolname = session_user AND (r.rolsuper OR r.rolbypassrls))
       OR pg_has_role(session_user,
                      (SELECT c.relowner FROM pg_class c
                        WHERE c.oid = 'zelto.segredo_papel'::regclass), 'USAGE') THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege',
        MESSAGE = 'the application role has not been enabled with its password in this session';
END $$;

-- The stored hash of a role the user holds (in the suite's tables and on
-- the server); ORA-01924 when the user does not hold it.
CREATE FUNCTION zelto.papel_concedido(p_papel text) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER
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
    RETURN hash;
END $$;

REVOKE ALL ON FUNCTION zelto.papel_concedido(text) FROM PUBLIC;

-- SET ROLE <role> IDENTIFIED BY <password>: the role must be granted to the
-- user who logged in (in the suite's tables and on the server) and the
-- password must match the one stored for the role (a bcrypt hash). The
-- session then carries the mark, and the caller switches to the role; the
-- server refuses the switch to a role the user is not a member of. Answers
-- the proof that enables the role again after a lost connection.
CREATE FUNCTION zelto.habilita_papel(p_papel text, p_senha text) RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    nome text := upper(p_papel);
    hash text := zelto.papel_concedido(p_papel);
BEGIN
    IF hash IS NULL OR p_senha IS NULL OR public.crypt(p_senha, hash) <> hash THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', nome;
    END IF;
    PERFORM set_config('zelto.papel_sessao', zelto.marca_sessao(), false);
    RETURN zelto.prova_papel(nome, hash);
END $$;

REVOKE ALL ON FUNCTION zelto.habilita_papel(text, text) FROM PUBLIC;

-- The role enabled again on a new server session of a program that had it
-- enabled before its connection was lost, with the proof it got then: the
-- user still active (ORA-28000), the role still granted, its password
-- unchanged since (ORA-01979).
CREATE FUNCTION zelto.renova_papel(p_papel text, p_prova text) RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    nome text := upper(p_papel);
    hash text := zelto.papel_concedido(p_papel);
BEGIN
    IF NOT EXISTS (SELECT 1 FROM zelto.usuario u
                    WHERE u.usuario = upper(session_user::text) AND u.ativo = 1) THEN
        RAISE EXCEPTION 'ORA-28000: the account is locked';
    END IF;
    IF hash IS NULL OR p_prova IS NULL OR zelto.prova_papel(nome, hash) <> p_prova THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', nome;
    END IF;
    PERFORM set_config('zelto.papel_sessao', zelto.marca_sessao(), false);
    RETURN 1;
END $$;

REVOKE ALL ON FUNCTION zelto.renova_papel(text, text) FROM PUBLIC;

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
