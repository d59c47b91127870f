-- The register's change history on PostgreSQL. Run by TPgSuiteSchema::CreateOrUpgrade after
-- SuiteObjects.sql, in the same transaction, as a superuser; every statement can run again.
--
-- A trigger on quira_fis.historico adds one record per insert, change (of at least one
-- column) and delete, in the statement's own transaction, through the owner's function:
-- sessions only read the records, and nobody changes or deletes one (a trigger refuses it,
-- even to the owner; the owner who switches it off is caught by the chain). Each record's
-- hash is SHA-256 over its content and the record before's hash: each field as its UTF-8
-- length, ':', the text and ';' ("N;" for NULL), in the order of quira_fis.audit_hash's
-- arguments. The programs recompute it the same way to verify the chain.

CREATE TABLE IF NOT EXISTS quira_fis.historico_alteracao (
  seq              bigint NOT NULL CONSTRAINT pk_historico_alteracao PRIMARY KEY,
  data_hora        timestamp(0) without time zone NOT NULL,
  usuario          text,
  login            text,
  estacao          text,
  programa         text,
  operacao         char(1) NOT NULL,
  id_historico     numeric(9) NOT NULL,
  codigo_historico numeric(9),
  alteracoes       text NOT NULL,
  hash_anterior    varchar(64),
  hash             varchar(64) NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_historico_alteracao_id
  ON quira_fis.historico_alteracao (id_historico, seq);
REVOKE ALL ON quira_fis.historico_alteracao FROM PUBLIC;
GRANT SELECT ON quira_fis.historico_alteracao TO quira_user;

CREATE OR REPLACE FUNCTION quira_fis.trg_historico_alteracao_fixo() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  RAISE EXCEPTION 'ORA-20010: O histórico de alterações não pode ser alterado nem excluído.';
END
$$;
DROP TRIGGER IF EXISTS trg_historico_alteracao_fixo ON quira_fis.historico_alteracao;
CREATE TRIGGER trg_historico_alteracao_fixo
  BEFORE UPDATE OR DELETE ON quira_fis.historico_alteracao
  FOR EACH ROW EXECUTE FUNCTION quira_fis.trg_historico_alteracao_fixo();
DROP TRIGGER IF EXISTS trg_historico_alteracao_fixo_truncate ON quira_fis.historico_alteracao;
CREATE TRIGGER trg_historico_alteracao_fixo_truncate
  BEFORE TRUNCATE ON quira_fis.historico_alteracao
  FOR EACH STATEMENT EXECUTE FUNCTION quira_fis.trg_historico_alteracao_fixo();

-- The functions below run inside the owner's trigger function, whose search_path they
-- inherit: they set none of their own, which would cost a change of settings at every
-- call, and name every object with its schema. Only the owner runs those that write.
CREATE OR REPLACE FUNCTION quira_fis.audit_hash(VARIADIC p_fields text[]) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_field text;
  v_content text := '';
BEGIN
  FOREACH v_field IN ARRAY p_fields LOOP
    v_content := v_content
                 || CASE WHEN v_field IS NULL THEN 'N;'
                         ELSE pg_catalog.octet_length(pg_catalog.convert_to(v_field, 'UTF8'))::text
                              || ':' || v_field || ';' END;
  END LOOP;
  RETURN pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(v_content, 'UTF8')), 'hex');
END
$$;

-- The server clock in UTC: the server's time plus the suite's offset.
CREATE OR REPLACE FUNCTION quira.audit_now() RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_offset double precision;
BEGIN
  SELECT s.value::double precision INTO v_offset
    FROM quira.server_setting s WHERE s.name = 'CLOCK_OFFSET_SECONDS';
  v_offset := quira.check_clock_offset(coalesce(v_offset, 0), true);
  RETURN pg_catalog.date_trunc('second', (pg_catalog.statement_timestamp() AT TIME ZONE 'UTC')
                                         + pg_catalog.make_interval(secs => v_offset));
END
$$;

-- The suite user the host named for the session (quira_connection_set_user).
CREATE OR REPLACE FUNCTION quira.pkg_quira$set_usuario(p_usuario text) RETURNS void
LANGUAGE sql SET search_path = pg_catalog AS $$
  SELECT set_config('quira.usuario', coalesce(btrim(p_usuario), ''), false)
$$;
CREATE OR REPLACE FUNCTION quira.pkg_quira$get_usuario() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
  SELECT nullif(current_setting('quira.usuario', true), '')
$$;

-- Adds one record; p_old and p_new are the row before and after (NULL for the side an
-- insert or a delete lacks). Nothing when no column changed. Only the owner runs it.
CREATE OR REPLACE FUNCTION quira_fis.audit_record(p_operation char, p_old jsonb, p_new jsonb)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_row jsonb := coalesce(p_new, p_old);
  v_changes text;
  v_seq bigint;
  v_previous text;
  v_when timestamp(0) without time zone;
  v_user text := nullif(pg_catalog.current_setting('quira.usuario', true), '');
  v_login text := session_user;
  v_station text := nullif(pg_catalog.current_setting('quira.estacao', true), '');
  v_program text := pg_catalog.current_setting('application_name');
BEGIN
  SELECT pg_catalog.json_agg(pg_catalog.json_build_object('c', pg_catalog.upper(c),
                                                          'o', p_old ->> c, 'n', p_new ->> c)
                             ORDER BY i)::text
    INTO v_changes
    FROM pg_catalog.unnest(ARRAY['id_historico', 'codigo_historico', 'descricao', 'tipo',
                                 'permite_partida_simples', 'id_historico_estorno',
                                 'envia_num_lanc_ecd']) WITH ORDINALITY AS t(c, i)
   WHERE (p_old ->> c) IS DISTINCT FROM (p_new ->> c);
  IF v_changes IS NULL THEN
    RETURN;
  END IF;
  -- One writer at a time until commit, so that every record follows the last committed one
  -- (the next statement reads with a snapshot taken after the lock).
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quira_fis.historico_alteracao'));
  SELECT a.seq, a.hash INTO v_seq, v_previous
    FROM quira_fis.historico_alteracao a ORDER BY a.seq DESC LIMIT 1;
  v_seq := coalesce(v_seq, 0) + 1;
  v_when := quira.audit_now();
  -- A session the host did not name is named by what the server knows of its client, once:
  -- it does not change while the session lasts.
  IF v_station IS NULL THEN
    SELECT coalesce(a.client_hostname, pg_catalog.host(a.client_addr), 'local')
      INTO v_station
      FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a;
    PERFORM pg_catalog.set_config('quira.estacao', v_station, false);
  END IF;
  INSERT INTO quira_fis.historico_alteracao (seq, data_hora, usuario, login, estacao, programa,
                                             operacao, id_historico, codigo_historico,
                                             alteracoes, hash_anterior, hash)
  VALUES (v_seq, v_when, v_user, v_login, v_station, v_program, p_operation,
          (v_row ->> 'id_historico')::numeric, (v_row ->> 'codigo_historico')::numeric,
          v_changes, v_previous,
          quira_fis.audit_hash(v_previous, v_seq::text,
                               pg_catalog.to_char(v_when, 'YYYY-MM-DD HH24:MI:SS'), v_user,
                               v_login, v_station, v_program, p_operation::text,
                               v_row ->> 'id_historico', v_row ->> 'codigo_historico',
                               v_changes));
END
$$;
REVOKE ALL ON FUNCTION quira_fis.audit_record(char, jsonb, jsonb) FROM PUBLIC;

CREATE OR REPLACE FUNCTION quira_fis.trg_historico_alteracao() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM quira_fis.audit_record(left(TG_OP, 1),
                                 CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END,
                                 CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END);
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION quira_fis.trg_historico_alteracao() FROM PUBLIC;
DROP TRIGGER IF EXISTS trg_historico_alteracao ON quira_fis.historico;
CREATE TRIGGER trg_historico_alteracao
  AFTER INSERT OR UPDATE OR DELETE ON quira_fis.historico
  FOR EACH ROW EXECUTE FUNCTION quira_fis.trg_historico_alteracao();

-- Objects made before the history: the chain starts with the entries as they are.
DO $$
DECLARE
  r record;
BEGIN
  IF NOT EXISTS (SELECT FROM quira_fis.historico_alteracao) THEN
    FOR r IN SELECT h.* FROM quira_fis.historico h ORDER BY h.id_historico LOOP
      PERFORM quira_fis.audit_record('I', NULL, to_jsonb(r));
    END LOOP;
  END IF;
END
$$;
