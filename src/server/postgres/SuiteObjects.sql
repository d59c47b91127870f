-- The suite's objects on PostgreSQL. Run by TPgSuiteSchema::CreateOrUpgrade inside one
-- transaction, as a superuser, after the extensions and the dialect's functions exist:
-- @CRYPTO@, @DBLINK@ and @TRGM@ stand for the schemas of pgcrypto, dblink and pg_trgm.
-- Every statement can run again on a database made by this or an older version of the
-- script and leaves it as this version makes it.

CREATE SCHEMA IF NOT EXISTS quira;
CREATE SCHEMA IF NOT EXISTS quira_fis;
GRANT USAGE ON SCHEMA quira, quira_fis TO PUBLIC;

DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'quira_user') THEN
    CREATE ROLE quira_user NOLOGIN;
  END IF;
END
$$;

-- Adds a constraint that a table made by an older version lacks.
CREATE OR REPLACE FUNCTION pg_temp.add_constraint(p_table regclass, p_name text, p_definition text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_constraint
                  WHERE conrelid = p_table AND conname = p_name) THEN
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I %s', p_table, p_name, p_definition);
  END IF;
END
$$;

------------------------------------------------------------------------------------------
-- Tables

CREATE TABLE IF NOT EXISTS quira.server_setting (
  name  varchar(60) NOT NULL PRIMARY KEY,
  value varchar(4000)
);

-- Salted bcrypt hashes (see quira.password_hash); readable by the owner only.
CREATE TABLE IF NOT EXISTS quira.role_password (
  role_name varchar(30) NOT NULL PRIMARY KEY,
  hash      text
);
REVOKE ALL ON quira.role_password FROM PUBLIC;
INSERT INTO quira.role_password (role_name) VALUES ('QUIRA_USER') ON CONFLICT DO NOTHING;

CREATE TABLE IF NOT EXISTS quira.mensagem_erro (
  id       integer NOT NULL PRIMARY KEY,
  padrao   varchar(200) NOT NULL UNIQUE,
  mensagem varchar(2000) NOT NULL
);

CREATE TABLE IF NOT EXISTS quira_fis.empresa (
  codigo_empresa integer NOT NULL CONSTRAINT pk_empresa PRIMARY KEY,
  razao_social   varchar(100) NOT NULL,
  logotipo       bytea
);

-- NUMBER(p) is numeric(p): the server then refuses the digits Oracle refuses (an integer
-- would take ten), and the register's fields read the same precision as on the embedded
-- engine.
CREATE TABLE IF NOT EXISTS quira_fis.historico (
  id_historico            numeric(9) NOT NULL CONSTRAINT pk_historico PRIMARY KEY,
  codigo_historico        numeric(9) NOT NULL,
  descricao               varchar(100) NOT NULL,
  tipo                    char(1) NOT NULL DEFAULT 'A',
  permite_partida_simples numeric(1) NOT NULL DEFAULT 0,
  id_historico_estorno    numeric(9),
  envia_num_lanc_ecd      numeric(1)
);
-- Version 5: a register made by an older version had integers there.
DO $$
BEGIN
  IF EXISTS (SELECT FROM information_schema.columns
              WHERE table_schema = 'quira_fis' AND table_name = 'historico'
                AND column_name = 'codigo_historico' AND data_type = 'integer') THEN
    ALTER TABLE quira_fis.lancamento_contabil DROP CONSTRAINT IF EXISTS fk_lancamento_historico;
    ALTER TABLE quira_fis.historico DROP CONSTRAINT IF EXISTS fk_historico_estorno;
    ALTER TABLE quira_fis.historico
      ALTER COLUMN id_historico TYPE numeric(9),
      ALTER COLUMN codigo_historico TYPE numeric(9),
      ALTER COLUMN id_historico_estorno TYPE numeric(9),
      ALTER COLUMN permite_partida_simples TYPE numeric(1),
      ALTER COLUMN envia_num_lanc_ecd TYPE numeric(1);
    ALTER TABLE quira_fis.lancamento_contabil ALTER COLUMN id_historico TYPE numeric(9);
  END IF;
END
$$;
SELECT pg_temp.add_constraint('quira_fis.historico', 'uk_historico_codigo',
                              'UNIQUE (codigo_historico)');
SELECT pg_temp.add_constraint('quira_fis.historico', 'ck_historico_tipo',
                              $c$CHECK (tipo IN ('D', 'C', 'A'))$c$);
SELECT pg_temp.add_constraint('quira_fis.historico', 'fk_historico_estorno',
                              'FOREIGN KEY (id_historico_estorno) '
                              'REFERENCES quira_fis.historico (id_historico)');
SELECT pg_temp.add_constraint('quira_fis.historico', 'ck_historico_ecd',
                              'CHECK (envia_num_lanc_ecd IN (0, 1))');
SELECT pg_temp.add_constraint('quira_fis.historico', 'ck_historico_estorno',
                              'CHECK (id_historico_estorno <> id_historico)');
CREATE INDEX IF NOT EXISTS ix_historico_estorno ON quira_fis.historico (id_historico_estorno);

-- Version 6: the register's sorts read an index instead of sorting the whole table before
-- the first row (the code has its unique key). Its contains-searches ("Contendo") compare
-- the description as typed, in upper case or in lower case, through LIKE '%...%': a trigram
-- index of each of those expressions (the dialect's own quira.ora_upper and quira.ora_lower,
-- so that the planner finds them in the statements it writes) answers without reading the
-- whole table.
CREATE INDEX IF NOT EXISTS ix_historico_descricao ON quira_fis.historico (descricao);
CREATE INDEX IF NOT EXISTS ix_historico_descricao_trgm
  ON quira_fis.historico USING gin (descricao @TRGM@.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_historico_descricao_upper_trgm
  ON quira_fis.historico USING gin (quira.ora_upper(descricao) @TRGM@.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_historico_descricao_lower_trgm
  ON quira_fis.historico USING gin (quira.ora_lower(descricao) @TRGM@.gin_trgm_ops);

CREATE SEQUENCE IF NOT EXISTS quira_fis.sq_historico START WITH 1 CACHE 1 NO CYCLE;

CREATE TABLE IF NOT EXISTS quira_fis.lancamento_contabil (
  id_lancamento  integer NOT NULL CONSTRAINT pk_lancamento_contabil PRIMARY KEY,
  codigo_empresa integer NOT NULL,
  data           timestamp(0) without time zone NOT NULL,
  especie        varchar(30) NOT NULL,
  documento      varchar(30),
  id_historico   numeric(9) NOT NULL,
  complemento    varchar(200),
  natureza       char(1) NOT NULL,
  valor          numeric(15, 2) NOT NULL
);
SELECT pg_temp.add_constraint('quira_fis.lancamento_contabil', 'fk_lancamento_empresa',
                              'FOREIGN KEY (codigo_empresa) '
                              'REFERENCES quira_fis.empresa (codigo_empresa)');
SELECT pg_temp.add_constraint('quira_fis.lancamento_contabil', 'fk_lancamento_historico',
                              'FOREIGN KEY (id_historico) '
                              'REFERENCES quira_fis.historico (id_historico)');
SELECT pg_temp.add_constraint('quira_fis.lancamento_contabil', 'ck_lancamento_natureza',
                              $c$CHECK (natureza IN ('D', 'C'))$c$);
CREATE INDEX IF NOT EXISTS ix_lancamento_historico
  ON quira_fis.lancamento_contabil (id_historico);

GRANT SELECT, INSERT, UPDATE, DELETE
  ON quira_fis.empresa, quira_fis.historico, quira_fis.lancamento_contabil TO quira_user;
GRANT USAGE, SELECT ON SEQUENCE quira_fis.sq_historico TO quira_user;
-- Neither holds a secret: the clock's offset and the texts shown for errors.
GRANT SELECT ON quira.server_setting, quira.mensagem_erro TO PUBLIC;

------------------------------------------------------------------------------------------
-- Sessions
--
-- A database session is named by its server process and that process's start, which no
-- client can forge (a setting could be changed by the client, and a process id alone comes
-- back for a later session). The session tables of the suite are views over a table keyed
-- by that name: each session reads, changes and deletes only its own rows, and the rows of
-- sessions that have ended are dropped when a session starts.

CREATE OR REPLACE FUNCTION quira.session_id() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  -- As the owner: the start of the process is hidden from a role that SET ROLE made current.
  SELECT pg_backend_pid()::text || '@' || extract(epoch FROM a.backend_start)::text
    FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

CREATE TABLE IF NOT EXISTS quira.session_hand_over (
  session_id text NOT NULL DEFAULT quira.session_id(),
  name       varchar(100),
  c_value    varchar(4000),
  n_value    numeric
);
CREATE INDEX IF NOT EXISTS ix_session_hand_over ON quira.session_hand_over (session_id);
REVOKE ALL ON quira.session_hand_over FROM PUBLIC;

CREATE OR REPLACE VIEW quira.quira_session WITH (security_barrier) AS
  SELECT name, c_value, n_value
    FROM quira.session_hand_over
   WHERE session_id = quira.session_id();
GRANT SELECT, INSERT, UPDATE, DELETE ON quira.quira_session TO PUBLIC;

-- Stored by grava_inconsistencia; what the inconsistency report lists.
CREATE TABLE IF NOT EXISTS quira_fis.session_inconsistency (
  session_id     text NOT NULL DEFAULT quira.session_id(),
  codigo_empresa integer,
  data           timestamp(0) without time zone,
  chave          bigint,
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro varchar(4000)
);
CREATE INDEX IF NOT EXISTS ix_session_inconsistency
  ON quira_fis.session_inconsistency (session_id);
REVOKE ALL ON quira_fis.session_inconsistency FROM PUBLIC;

CREATE OR REPLACE VIEW quira_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM quira_fis.session_inconsistency
   WHERE session_id = quira.session_id();
GRANT SELECT, INSERT, UPDATE, DELETE ON quira_fis.inconsistencia_contabilizacao TO PUBLIC;

-- Found by a failed operation and waiting for grava_inconsistencia. Written through a
-- second connection (see quira_fis.record_pending_inconsistencies), so a row here outlives
-- the rollback of the statement that found it. Only the owner's functions reach it.
CREATE TABLE IF NOT EXISTS quira_fis.pending_inconsistency (
  session_id     text NOT NULL,
  seq            bigint GENERATED ALWAYS AS IDENTITY,
  codigo_empresa integer,
  data           timestamp(0) without time zone,
  chave          bigint,
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro varchar(4000)
);
CREATE INDEX IF NOT EXISTS ix_pending_inconsistency
  ON quira_fis.pending_inconsistency (session_id, seq);
REVOKE ALL ON quira_fis.pending_inconsistency FROM PUBLIC;

-- Run by every new connection: drops what ended sessions left behind.
CREATE OR REPLACE FUNCTION quira.start_session() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_live text[];
BEGIN
  SELECT array_agg(a.pid::text || '@' || extract(epoch FROM a.backend_start)::text)
    INTO v_live
    FROM pg_stat_get_activity(NULL) a
   WHERE a.backend_start IS NOT NULL;
  -- Bound values stay out of this session's statement log (a role's password travels as
  -- one), and out of later sessions' on a copy of the database, which lost the database's
  -- setting (see the role's password, below). Set as the owner: only a superuser may.
  PERFORM set_config('log_parameter_max_length', '0', false);
  PERFORM set_config('log_parameter_max_length_on_error', '0', false);
  IF NOT EXISTS (SELECT FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase
                  WHERE d.datname = current_database() AND s.setrole = 0
                    AND 'log_parameter_max_length=0' = ANY (s.setconfig)) THEN
    EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length = 0', current_database());
    EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length_on_error = 0',
                   current_database());
  END IF;
  DELETE FROM quira.session_hand_over WHERE session_id <> ALL (v_live);
  DELETE FROM quira_fis.session_inconsistency WHERE session_id <> ALL (v_live);
  DELETE FROM quira_fis.pending_inconsistency WHERE session_id <> ALL (v_live);
END
$$;

------------------------------------------------------------------------------------------
-- QUIRA.PKG_QUIRA: the session's company and restrictions, kept in settings of the
-- session, which no other session sees.

-- A PL/SQL NUMBER parameter given as text: empty is NULL, a comma is a decimal point,
-- anything else that is no number is Oracle's numeric error.
CREATE OR REPLACE FUNCTION quira.read_number(p_value text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
BEGIN
  IF p_value IS NULL OR btrim(p_value) = '' THEN
    RETURN NULL;
  END IF;
  RETURN replace(btrim(p_value), ',', '.')::numeric;
EXCEPTION WHEN invalid_text_representation OR numeric_value_out_of_range THEN
  RAISE EXCEPTION 'ORA-06502: PL/SQL: erro numérico ou de valor';
END
$$;

CREATE OR REPLACE FUNCTION quira.session_number(p_name text) RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  -- Whole values as whole numbers, as Oracle's NUMBER gives them.
  SELECT trim_scale(nullif(current_setting(p_name, true), '')::numeric)
$$;

CREATE OR REPLACE FUNCTION quira.set_session_number(p_name text, p_value numeric)
RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM set_config(p_name, coalesce(p_value::text, ''), false);
END
$$;

-- A company's code is a NUMBER(9): anything beyond (NaN and the infinities too, which
-- sort above every number) is refused when set, not when it is read back.
CREATE OR REPLACE FUNCTION quira.check_company(p_codigo_empresa numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog AS $$
BEGIN
  IF abs(p_codigo_empresa) > 999999999 THEN
    RAISE EXCEPTION 'Código de empresa fora do limite: são aceitos até 9 dígitos';
  END IF;
  RETURN p_codigo_empresa;
END
$$;

CREATE OR REPLACE FUNCTION quira.pkg_quira$set_empresa(p_codigo_empresa double precision)
RETURNS void LANGUAGE sql SET search_path = pg_catalog AS $$
  SELECT quira.set_session_number('quira.empresa',
                                  quira.check_company(p_codigo_empresa::numeric))
$$;
CREATE OR REPLACE FUNCTION quira.pkg_quira$set_empresa(p_codigo_empresa text)
RETURNS void LANGUAGE sql SET search_path = pg_catalog AS $$
  SELECT quira.set_session_number('quira.empresa',
                                  quira.check_company(quira.read_number(p_codigo_empresa)))
$$;

CREATE OR REPLACE FUNCTION quira.pkg_quira$get_empresa() RETURNS bigint
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT round(quira.session_number('quira.empresa'))::bigint
$$;

CREATE OR REPLACE FUNCTION quira.pkg_quira$set_restricoes(
  p_no_insert double precision, p_no_update double precision, p_no_delete double precision)
RETURNS void LANGUAGE sql SET search_path = pg_catalog AS $$
  SELECT quira.set_session_number('quira.no_insert', p_no_insert::numeric);
  SELECT quira.set_session_number('quira.no_update', p_no_update::numeric);
  SELECT quira.set_session_number('quira.no_delete', p_no_delete::numeric)
$$;
CREATE OR REPLACE FUNCTION quira.pkg_quira$set_restricoes(
  p_no_insert text, p_no_update text, p_no_delete text)
RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
  -- All three are read before any is set: a bad one changes nothing.
  v_insert numeric := quira.read_number(p_no_insert);
  v_update numeric := quira.read_number(p_no_update);
  v_delete numeric := quira.read_number(p_no_delete);
BEGIN
  PERFORM quira.set_session_number('quira.no_insert', v_insert);
  PERFORM quira.set_session_number('quira.no_update', v_update);
  PERFORM quira.set_session_number('quira.no_delete', v_delete);
END
$$;

CREATE OR REPLACE FUNCTION quira.pkg_quira$get_no_insert() RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT quira.session_number('quira.no_insert')
$$;
CREATE OR REPLACE FUNCTION quira.pkg_quira$get_no_update() RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT quira.session_number('quira.no_update')
$$;
CREATE OR REPLACE FUNCTION quira.pkg_quira$get_no_delete() RETURNS numeric
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT quira.session_number('quira.no_delete')
$$;

-- Dates travel as ISO text; a date written as text by the session reads day first.
CREATE OR REPLACE FUNCTION quira.set_nls_parameters() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('quira.nls_parameters', '1', false);
END
$$;

------------------------------------------------------------------------------------------
-- The server clock: the server's time plus an offset kept in quira.server_setting.

CREATE OR REPLACE FUNCTION quira.check_clock_offset(p_seconds double precision,
                                                    p_stored boolean)
RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  -- Far enough for any test or time zone, near enough that every date stays a real one.
  -- NaN sorts above every number, so it fails the test too. (No search_path of its own: it
  -- reads no object, and the change history's trigger calls it at every record.)
  IF pg_catalog.abs(p_seconds) > 5 * 366 * 86400.0 THEN
    IF p_stored THEN
      RAISE EXCEPTION 'O deslocamento do relógio guardado no banco de dados está fora do '
                      'limite (até 5 anos para mais ou para menos); corrija-o com '
                      'quira-db --clock-offset';
    END IF;
    RAISE EXCEPTION 'Deslocamento do relógio fora do limite: são aceitos até 5 anos para '
                    'mais ou para menos';
  END IF;
  RETURN p_seconds;
END
$$;

CREATE OR REPLACE FUNCTION quira.sysdate() RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  v_offset double precision;
BEGIN
  SELECT s.value::double precision INTO v_offset
    FROM quira.server_setting s WHERE s.name = 'CLOCK_OFFSET_SECONDS';
  v_offset := quira.check_clock_offset(coalesce(v_offset, 0), true);
  -- Whole seconds, cut as Oracle's DATE cuts them; one value for the whole statement.
  RETURN date_trunc('second', statement_timestamp()::timestamp
                              + make_interval(secs => v_offset));
END
$$;

CREATE OR REPLACE FUNCTION quira.set_clock_offset(p_seconds double precision) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  INSERT INTO quira.server_setting (name, value)
  VALUES ('CLOCK_OFFSET_SECONDS', quira.check_clock_offset(p_seconds, false)::text)
  ON CONFLICT (name) DO UPDATE SET value = excluded.value;
END
$$;
REVOKE ALL ON FUNCTION quira.set_clock_offset(double precision) FROM PUBLIC;

------------------------------------------------------------------------------------------
-- The role and its password.
--
-- The hash is checked by the owner's function (only it reads quira.role_password); the
-- role is then set by quira.set_role as the caller, since PostgreSQL sets no role inside a
-- function that runs as its owner. A missing role, a role without a password and a wrong
-- password get the same answer, after the same work.

-- Wrong attempts in a row of one login from one client address on one role. Written
-- through the second connection (quira.exec_autonomous, below), since the refusal rolls back
-- the caller's transaction. Only members of a role are counted, so a login cannot lock
-- others out, and rows of attempts an hour old go with the next failure: the table stays
-- as small as the set of workstations that slipped lately.
DROP TABLE IF EXISTS quira.role_failure;
CREATE TABLE IF NOT EXISTS quira.role_attempt (
  role_name    varchar(30) NOT NULL,
  login        text NOT NULL,
  client       text NOT NULL,
  failures     integer NOT NULL,
  last_failure timestamp with time zone NOT NULL,
  PRIMARY KEY (role_name, login, client)
);
REVOKE ALL ON quira.role_attempt FROM PUBLIC;

-- What bcrypt is given for a password: its SHA-256 in hex, so that every byte of a long
-- password counts (bcrypt reads only the first 72).
CREATE OR REPLACE FUNCTION quira.password_input(p_password text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, @CRYPTO@ AS $$
  SELECT encode(digest(convert_to(coalesce(p_password, ''), 'UTF8'), 'sha256'), 'hex')
$$;
REVOKE ALL ON FUNCTION quira.password_input(text) FROM PUBLIC;

-- A stored hash of this version: a marker, then bcrypt of quira.password_input. A hash
-- without the marker (an older version's) is bcrypt of the password itself.
CREATE OR REPLACE FUNCTION quira.password_hash(p_password text) RETURNS text
LANGUAGE sql VOLATILE SET search_path = pg_catalog, @CRYPTO@ AS $$
  SELECT 'sha256+' || crypt(quira.password_input(p_password), gen_salt('bf', 10))
$$;
REVOKE ALL ON FUNCTION quira.password_hash(text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION quira.check_role_password(p_role text, p_password text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, @CRYPTO@ AS $$
DECLARE
  v_role text := upper(coalesce(p_role, ''));
  -- Running as the owner: the caller is the session's login.
  v_login text := session_user;
  v_client text := coalesce(host(inet_client_addr()), 'local');
  v_member boolean;
  v_hash text;
  v_salted text;
  v_input text;
  v_ok boolean;
  v_failure record;
  v_wait interval;
BEGIN
  -- Only a login that may take the role has its password checked and its slips counted.
  v_member := EXISTS (SELECT FROM pg_catalog.pg_roles r
                       WHERE r.rolname = lower(v_role)
                         AND pg_has_role(session_user, r.oid, 'MEMBER'));
  IF v_member THEN
    -- Two slips are free; from the third on, the next attempt waits one second, then two,
    -- four, ... up to about a minute. Refused before any check, whatever the password.
    SELECT f.failures, f.last_failure INTO v_failure
      FROM quira.role_attempt f
     WHERE f.role_name = v_role AND f.login = v_login AND f.client = v_client;
    IF FOUND AND v_failure.failures >= 3 THEN
      v_wait := v_failure.last_failure
                + make_interval(secs => 1 << least(v_failure.failures - 3, 6))
                - clock_timestamp();
      IF v_wait > interval '0' THEN
        RAISE EXCEPTION 'Tentativas demais com senha errada para a atribuição ''%''; tente '
                        'de novo em % s', p_role, ceil(extract(epoch FROM v_wait))::integer;
      END IF;
    END IF;
    SELECT r.hash INTO v_hash FROM quira.role_password r WHERE r.role_name = v_role;
  END IF;

  -- One bcrypt of the same cost on every path (no such role, not a member, no password
  -- set, an empty or a wrong password): the time taken tells nothing.
  IF v_hash IS NULL OR v_hash = '' THEN
    v_salted := gen_salt('bf', 10);
    v_input := quira.password_input(p_password);
  ELSIF v_hash LIKE 'sha256+%' THEN
    v_salted := substr(v_hash, 8);
    v_input := quira.password_input(p_password);
  ELSE
    v_salted := v_hash;
    v_input := coalesce(p_password, '');
  END IF;
  v_ok := crypt(v_input, v_salted) = v_salted;
  v_ok := v_ok AND coalesce(v_hash, '') <> '' AND coalesce(p_password, '') <> '';

  IF v_ok THEN
    DELETE FROM quira.role_attempt
     WHERE role_name = v_role AND login = v_login AND client = v_client;
    -- An older version's hash is replaced by one that reads the whole password.
    IF v_hash NOT LIKE 'sha256+%' THEN
      UPDATE quira.role_password SET hash = quira.password_hash(p_password)
       WHERE role_name = v_role;
    END IF;
    RETURN;
  END IF;
  IF v_member THEN
    BEGIN
      PERFORM quira.exec_autonomous(format(
        'DELETE FROM quira.role_attempt '
        'WHERE last_failure < clock_timestamp() - interval ''1 hour''; '
        'INSERT INTO quira.role_attempt (role_name, login, client, failures, last_failure) '
        'VALUES (%L, %L, %L, 1, clock_timestamp()) ON CONFLICT (role_name, login, client) '
        'DO UPDATE SET failures = quira.role_attempt.failures + 1, '
        'last_failure = clock_timestamp()',
        v_role, v_login, v_client));
    EXCEPTION WHEN OTHERS THEN
      NULL; -- Uncounted, but still refused.
    END;
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'invalid_password', MESSAGE = format(
    'ORA-01979: senha ausente ou inválida para a atribuição ''%s''', p_role);
END
$$;

CREATE OR REPLACE FUNCTION quira.set_role(p_role text, p_password text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM quira.check_role_password(p_role, p_password);
  -- Oracle's role names are upper case, the server's lower case.
  EXECUTE format('SET ROLE %I', lower(p_role));
END
$$;

-- Statement logs of this database leave bound values out, so that a password given to
-- quira.set_role never reaches them, whatever the server logs. A copy of the database
-- (CREATE DATABASE ... TEMPLATE) does not keep this setting: quira.start_session puts it
-- back, and sets it for its own session first.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length = 0', current_database());
  EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length_on_error = 0',
                 current_database());
END
$$;

-- An empty password leaves the role without one, so that quira.set_role refuses it.
CREATE OR REPLACE FUNCTION quira.set_role_password(p_role text, p_password text)
RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog, @CRYPTO@ AS $$
DECLARE
  v_role text := upper(btrim(coalesce(p_role, '')));
BEGIN
  IF v_role = '' THEN
    RAISE EXCEPTION 'ORA-01937: nome de atribuição ausente ou inválido';
  END IF;
  INSERT INTO quira.role_password (role_name, hash)
  VALUES (v_role, CASE WHEN coalesce(p_password, '') = '' THEN NULL
                       ELSE quira.password_hash(p_password) END)
  ON CONFLICT (role_name) DO UPDATE SET hash = excluded.hash;
  DELETE FROM quira.role_attempt WHERE role_name = v_role;
END
$$;
REVOKE ALL ON FUNCTION quira.set_role_password(text, text) FROM PUBLIC;

------------------------------------------------------------------------------------------
-- QUIRA.PKG_ERRO.MENSAGEM_ERRO: the text shown for an error, from the message table. Of
-- two patterns found, one inside the other, the longer one wins; an error that no pattern
-- knows gets a general line followed by its own text.

CREATE OR REPLACE FUNCTION quira.pkg_erro$mensagem_erro(p_erro text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  v_lines text[] := '{}';
  v_trimmed text := regexp_replace(coalesce(p_erro, ''), '^\s+|\s+$', '', 'g');
  v_shown text;
  r record;
BEGIN
  IF coalesce(p_erro, '') <> '' THEN
    FOR r IN
      SELECT f.padrao, f.mensagem
        FROM quira.mensagem_erro f
       WHERE f.padrao <> '' AND strpos(p_erro, f.padrao) > 0
         AND NOT EXISTS (SELECT FROM quira.mensagem_erro g
                          WHERE length(g.padrao) > length(f.padrao)
                            AND strpos(g.padrao, f.padrao) > 0
                            AND strpos(p_erro, g.padrao) > 0)
       ORDER BY f.id
    LOOP
      v_shown := r.mensagem;
      -- "%s" stands for what the error holds after the pattern, to the end of that line.
      IF strpos(v_shown, '%s') > 0 THEN
        v_shown := replace(v_shown, '%s', btrim(split_part(
                     substr(p_erro, strpos(p_erro, r.padrao) + length(r.padrao)), E'\n', 1)));
      END IF;
      IF NOT v_shown = ANY (v_lines) THEN
        v_lines := v_lines || v_shown;
      END IF;
    END LOOP;
  END IF;
  IF cardinality(v_lines) = 0 THEN
    v_lines := ARRAY['Não foi possível concluir a operação no banco de dados.'];
    IF v_trimmed <> '' THEN
      v_lines := v_lines || v_trimmed;
    END IF;
  END IF;
  RETURN array_to_string(v_lines, E'\n');
END
$$;

-- The server's error texts and what the user reads for them. A row the administrator
-- changed stays as it is.
INSERT INTO quira.mensagem_erro (id, padrao, mensagem) VALUES
(1, 'duplicate key value violates unique constraint',
    'Já existe um registro com este valor. Informe um valor que ainda não tenha sido usado.'),
(2, 'duplicate key value violates unique constraint "uk_historico_codigo"',
    'Já existe um histórico com este código. Informe outro código.'),
(3, 'violates foreign key constraint',
    'O registro está ligado a outro registro: não pode ser excluído enquanto for usado, nem pode apontar para um registro que não existe.'),
(4, 'violates not-null constraint',
    'Um campo obrigatório não foi informado.'),
(5, 'null value in column "codigo_historico" of relation "historico" violates not-null constraint',
    'Informe o código do histórico.'),
(6, 'null value in column "descricao" of relation "historico" violates not-null constraint',
    'Informe a descrição do histórico.'),
(7, 'violates check constraint',
    'Um valor informado não é aceito pelas regras do banco de dados.'),
(8, 'violates check constraint "ck_historico_tipo"',
    'O tipo do histórico deve ser D (Débito), C (Crédito) ou A (Ambos).'),
(9, 'violates check constraint "ck_historico_estorno"',
    'Um histórico não pode ser o seu próprio histórico de estorno.'),
(10, 'violates check constraint "ck_historico_ecd"',
    'O campo "Envia Número do Documento" aceita apenas 0 ou 1.'),
(11, 'O registro foi alterado ou excluído por outro usuário',
    'O registro foi alterado ou excluído por outro usuário depois de lido.' || E'\n' ||
    'Feche a tela e abra-a novamente para ver os dados atuais.'),
(12, 'could not obtain lock',
    'O banco de dados está ocupado por outro usuário.' || E'\n' || 'Tente novamente em instantes.'),
(13, 'ORA-01979',
    'A senha da atribuição do banco de dados não confere.' || E'\n' || 'Verifique a configuração do módulo.'),
(14, 'ORA-02289',
    'A sequência pedida não existe no banco de dados.'),
(15, 'canceling statement due to lock timeout',
    'O banco de dados está ocupado por outro usuário.' || E'\n' || 'Tente novamente em instantes.'),
(16, 'deadlock detected',
    'O banco de dados está ocupado por outro usuário.' || E'\n' || 'Tente novamente em instantes.'),
(40, 'HISTORICO_ESTORNO_EM_USO:',
    'Este histórico não pode ser excluído: ele é o histórico de estorno do histórico %s.' || E'\n' ||
    'Altere antes o campo Histórico Estorno desse histórico (ou exclua-o) e tente de novo.'),
(41, 'não é um valor inteiro válido para o campo ''Código''',
    'O código do histórico deve ser um número.' || E'\n' ||
    'Apague as letras do campo Código e informe um número.'),
(42, 'não é um valor inteiro válido para o campo ''CODIGO_HISTORICO_ESTORNO''',
    'O código do histórico de estorno deve ser um número.' || E'\n' ||
    'Apague as letras do campo Histórico Estorno e informe um número.'),
(43, 'ORA-12899',
    'Um texto informado é mais longo do que o campo aceita. Encurte-o e grave novamente.'),
(44, 'ORA-01438',
    'Um número informado tem mais dígitos do que o campo aceita. Informe um número menor.')
ON CONFLICT DO NOTHING;
-- The register's own refusals name the field as the editor shows it (a text that an
-- administrator changed stays as it is).
UPDATE quira.mensagem_erro
   SET mensagem = 'O código informado já é usado por outro histórico.' || E'\n' ||
                  'Informe outro código no campo Código.'
 WHERE id = 2 AND mensagem = 'Já existe um histórico com este código. Informe outro código.';
UPDATE quira.mensagem_erro
   SET mensagem = 'O campo Código está vazio.' || E'\n' || 'Informe o código do histórico.'
 WHERE id = 5 AND mensagem = 'Informe o código do histórico.';
UPDATE quira.mensagem_erro
   SET mensagem = 'O campo Descrição está vazio.' || E'\n' || 'Informe a descrição do histórico.'
 WHERE id = 6 AND mensagem = 'Informe a descrição do histórico.';

------------------------------------------------------------------------------------------
-- QUIRA_FIS.PKG_INCONSISTENCIA_CONTABIL
--
-- The inconsistencies that make an operation fail must outlive the rollback of that
-- operation. They are written by a second connection of the owner to the same database
-- (dblink over the server's local socket), which commits at once: an autonomous
-- transaction. The rows carry the failing session's name, so only that session stores them
-- (grava_inconsistencia) or drops them (zera_inconsistencia).

-- Values of a libpq connection string, quoted.
CREATE OR REPLACE FUNCTION quira.conninfo_value(p_value text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT '''' || replace(replace(p_value, '\', '\\'), '''', '\''') || ''''
$$;

CREATE OR REPLACE FUNCTION quira.loopback_conninfo() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT format('host=%s port=%s dbname=%s user=%s application_name=quira_autonomous',
                quira.conninfo_value(coalesce(nullif(btrim(split_part(
                    current_setting('unix_socket_directories'), ',', 1)), ''), 'localhost')),
                quira.conninfo_value(current_setting('port')),
                quira.conninfo_value(current_database()),
                quira.conninfo_value(current_user))
$$;

-- Runs one statement through the second connection and commits it there.
CREATE OR REPLACE FUNCTION quira.exec_autonomous(p_sql text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, @DBLINK@ AS $$
DECLARE
  c_name constant text := 'quira_autonomous';
BEGIN
  -- Left open by a statement cancelled in the middle.
  IF c_name = ANY (coalesce(dblink_get_connections(), '{}')) THEN
    PERFORM dblink_disconnect(c_name);
  END IF;
  PERFORM dblink_connect_u(c_name, quira.loopback_conninfo());
  BEGIN
    PERFORM dblink_exec(c_name, p_sql);
  EXCEPTION WHEN OTHERS THEN
    PERFORM dblink_disconnect(c_name);
    RAISE;
  END;
  PERFORM dblink_disconnect(c_name);
END
$$;
REVOKE ALL ON FUNCTION quira.exec_autonomous(text) FROM PUBLIC;

-- Rows as a JSON array of objects with the table's columns.
CREATE OR REPLACE FUNCTION quira_fis.record_pending_inconsistencies(p_rows jsonb)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM quira.exec_autonomous(format(
    'INSERT INTO quira_fis.pending_inconsistency (session_id, codigo_empresa, data, chave, '
    'especie, documento, descricao_erro) '
    'SELECT %L, (e.v->>''codigo_empresa'')::integer, (e.v->>''data'')::timestamp, '
    '(e.v->>''chave'')::bigint, e.v->>''especie'', e.v->>''documento'', '
    'e.v->>''descricao_erro'' '
    'FROM jsonb_array_elements(%L::jsonb) WITH ORDINALITY AS e(v, n) ORDER BY e.n',
    quira.session_id(), p_rows));
END
$$;
REVOKE ALL ON FUNCTION quira_fis.record_pending_inconsistencies(jsonb) FROM PUBLIC;

CREATE OR REPLACE FUNCTION quira_fis.pkg_inconsistencia_contabil$registra_inconsistencia(
  p_codigo_empresa numeric, p_data timestamp, p_chave numeric, p_especie text,
  p_documento text, p_descricao_erro text)
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT quira_fis.record_pending_inconsistencies(jsonb_build_array(jsonb_build_object(
    'codigo_empresa', p_codigo_empresa, 'data', p_data, 'chave', p_chave,
    'especie', p_especie, 'documento', p_documento, 'descricao_erro', p_descricao_erro)))
$$;
REVOKE ALL ON FUNCTION quira_fis.pkg_inconsistencia_contabil$registra_inconsistencia(
  numeric, timestamp, numeric, text, text, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION quira_fis.pkg_inconsistencia_contabil$grava_inconsistencia()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_session text := quira.session_id();
BEGIN
  -- One transaction: what is stored is no longer pending, and a failure keeps both as
  -- they were.
  WITH taken AS (
    DELETE FROM quira_fis.pending_inconsistency p WHERE p.session_id = v_session
    RETURNING p.*)
  INSERT INTO quira_fis.session_inconsistency (session_id, codigo_empresa, data, chave,
                                               especie, documento, descricao_erro)
  SELECT v_session, t.codigo_empresa, t.data, t.chave, t.especie, t.documento,
         t.descricao_erro
    FROM taken t ORDER BY t.seq;
END
$$;

CREATE OR REPLACE FUNCTION quira_fis.pkg_inconsistencia_contabil$zera_inconsistencia()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  DELETE FROM quira_fis.pending_inconsistency WHERE session_id = quira.session_id();
END
$$;

-- Accounting online check: an entry of the register that accounting entries use cannot go.
CREATE OR REPLACE FUNCTION quira_fis.trg_historico_ctb_online() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_rows jsonb;
  v_detail text := '';
BEGIN
  SELECT jsonb_agg(jsonb_build_object(
           'codigo_empresa', l.codigo_empresa, 'data', l.data, 'chave', l.id_lancamento,
           'especie', l.especie, 'documento', l.documento,
           'descricao_erro', 'O lançamento ' || l.id_lancamento || ' de '
             || to_char(l.data, 'DD/MM/YYYY') || ' usa o histórico ' || OLD.codigo_historico
             || ' - ' || OLD.descricao || ', que não pode ser excluído enquanto houver '
             || 'lançamentos contábeis com ele.')
           ORDER BY l.data, l.especie, l.id_lancamento)
    INTO v_rows
    FROM quira_fis.lancamento_contabil l
   WHERE l.id_historico = OLD.id_historico;
  IF v_rows IS NULL THEN
    RETURN OLD;
  END IF;
  BEGIN
    PERFORM quira_fis.record_pending_inconsistencies(v_rows);
  EXCEPTION WHEN OTHERS THEN
    -- The delete is refused all the same; the list just cannot be shown.
    v_detail := 'As inconsistências não puderam ser registradas: ' || SQLERRM;
  END;
  IF v_detail <> '' THEN
    RAISE EXCEPTION 'ORA-20001: CTB_ONLINE - Inconsistências contábeis: o histórico é usado '
                    'por lançamentos contábeis e não pode ser excluído.'
      USING DETAIL = v_detail;
  END IF;
  RAISE EXCEPTION 'ORA-20001: CTB_ONLINE - Inconsistências contábeis: o histórico é usado '
                  'por lançamentos contábeis e não pode ser excluído.';
END
$$;

-- An entry that another one names as its reversal cannot go: the refusal names that entry
-- (the foreign key stays as the last word).
CREATE OR REPLACE FUNCTION quira_fis.trg_historico_estorno_em_uso() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
  v_holder text;
BEGIN
  SELECT e.codigo_historico || ' - ' || e.descricao INTO v_holder
    FROM quira_fis.historico e
   WHERE e.id_historico_estorno = OLD.id_historico
   ORDER BY e.codigo_historico
   LIMIT 1;
  IF v_holder IS NOT NULL THEN
    RAISE EXCEPTION 'ORA-02292: HISTORICO_ESTORNO_EM_USO: %', v_holder;
  END IF;
  RETURN OLD;
END
$$;

DROP TRIGGER IF EXISTS trg_historico_estorno_em_uso ON quira_fis.historico;
CREATE TRIGGER trg_historico_estorno_em_uso
  BEFORE DELETE ON quira_fis.historico
  FOR EACH ROW EXECUTE FUNCTION quira_fis.trg_historico_estorno_em_uso();

DROP TRIGGER IF EXISTS trg_historico_ctb_online ON quira_fis.historico;
CREATE TRIGGER trg_historico_ctb_online
  BEFORE DELETE ON quira_fis.historico
  FOR EACH ROW EXECUTE FUNCTION quira_fis.trg_historico_ctb_online();
