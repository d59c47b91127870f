-- Oracle's built-in functions as the Oracle dialect's translated statements call them, where
-- PostgreSQL has none or one with other rules. Loaded with the suite's objects; loading it
-- again changes nothing (every object is created or replaced).
CREATE SCHEMA IF NOT EXISTS quira;

-- UPPER and LOWER on every letter, whatever the database's locale; Oracle has no empty
-- text, so none comes back.
CREATE OR REPLACE FUNCTION quira.ora_upper(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(upper(p_text COLLATE "und-x-icu"), '') $$;

CREATE OR REPLACE FUNCTION quira.ora_lower(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(lower(p_text COLLATE "und-x-icu"), '') $$;

-- Oracle takes a number where a text is wanted as its text (the search dialog's Upper on a
-- code column, say).
CREATE OR REPLACE FUNCTION quira.ora_upper(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_value::text $$;

CREATE OR REPLACE FUNCTION quira.ora_lower(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_value::text $$;

-- SUBSTR: position 0 counts as 1, a negative one counts from the end; a start past either
-- end, a length below 1, a NULL argument or an empty result gives NULL. Positions and
-- lengths are numbers of any size (a value beyond the integer range still has an answer).
CREATE OR REPLACE FUNCTION quira.ora_substr(p_text text, p_position numeric, p_length numeric)
RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    n integer := char_length(p_text);
    pos numeric := trunc(p_position);
    len numeric := trunc(p_length);
    first integer;
BEGIN
    IF p_text IS NULL OR p_position IS NULL OR p_length IS NULL OR n = 0 THEN
        RETURN NULL;
    END IF;
    IF pos = 'NaN' OR abs(pos) > n OR len = 'NaN' OR len < 1 THEN
        RETURN NULL;
    END IF;
    first := CASE WHEN pos > 0 THEN pos WHEN pos = 0 THEN 1 ELSE n + pos + 1 END;
    RETURN NULLIF(substr(p_text, first, least(len, n)::integer), '');
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_text text, p_position numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_text, p_position, char_length(p_text)::numeric) $$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_value numeric, p_position numeric,
                                             p_length numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_value::text, p_position, p_length) $$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_value numeric, p_position numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_value::text, p_position) $$;

-- TO_DATE with Oracle's date masks: DD, MM, MON, MONTH (Portuguese names, English
-- abbreviations accepted), YYYY, RRRR, YY, RR, HH24, HH, HH12, MI, SS, AM/PM, A.M./P.M.,
-- punctuation and "quoted text"; FM and FX change nothing. As lenient as Oracle about
-- punctuation and leading zeros; what the mask leaves out is this year and month, day 1,
-- midnight. A text that does not fit raises Oracle's ORA- text.
CREATE OR REPLACE FUNCTION quira.ora_to_date(p_text text, p_mask text)
RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    t text := btrim(p_text, E' \t\r\n');
    n integer := char_length(btrim(p_text, E' \t\r\n'));
    i integer := 1;
    m integer := 1;
    mn integer := char_length(p_mask);
    y integer := extract(year FROM current_date)::integer;
    mo integer := extract(month FROM current_date)::integer;
    d integer := 1;
    hh integer := 0;
    mi integer := 0;
    ss integer := 0;
    h12 boolean := false;
    pm boolean := false;
    el text;
    word text;
    digits text;
    closing integer;
    c text;
    elements text[] := ARRAY['FM', 'FX', 'HH24', 'HH12', 'HH', 'YYYY', 'RRRR', 'YY', 'RR',
                             'MONTH', 'MON', 'MM', 'MI', 'DD', 'SS', 'AM', 'PM', 'A.M.', 'P.M.'];
    abbr text[] := ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT',
                         'NOV', 'DEZ'];
    abbr_en text[] := ARRAY['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP',
                            'OCT', 'NOV', 'DEC'];
    names text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO',
                          'AGOSTO', 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
BEGIN
    IF t IS NULL OR t = '' OR p_mask IS NULL OR p_mask = '' THEN
        RETURN NULL;
    END IF;
    WHILE m <= mn LOOP
        c := substr(p_mask, m, 1);
        IF c = '"' THEN
            closing := strpos(substr(p_mask, m + 1), '"');
            IF closing = 0 THEN
                RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
            END IF;
            word := substr(p_mask, m + 1, closing - 1);
            IF lower(substr(t, i, char_length(word))) <> lower(word) THEN
                RAISE EXCEPTION 'ORA-01861: o literal não corresponde à string de formato';
            END IF;
            i := i + char_length(word);
            m := m + closing + 1;
            CONTINUE;
        END IF;
        IF c !~ '^[[:alnum:]]$' THEN
            WHILE i <= n AND substr(t, i, 1) !~ '^[[:alnum:]]$' LOOP
                i := i + 1;
            END LOOP;
            m := m + 1;
            CONTINUE;
        END IF;
        el := NULL;
        FOREACH word IN ARRAY elements LOOP
            IF upper(substr(p_mask, m, char_length(word))) = word THEN
                el := word;
                EXIT;
            END IF;
        END LOOP;
        IF el IS NULL THEN
            RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
        END IF;
        m := m + char_length(el);
        IF el IN ('FM', 'FX') THEN
            CONTINUE;
        ELSIF el IN ('MONTH', 'MON') THEN
            word := upper(substring(substr(t, i) FROM '^[[:alpha:]]*'));
            i := i + char_length(word);
            mo := coalesce(array_position(names, word), array_position(abbr, word),
                           array_position(abbr_en, word));
            IF mo IS NULL THEN
                RAISE EXCEPTION 'ORA-01843: mês inválido';
            END IF;
        ELSIF el IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
            c := upper(substr(t, i, 1));
            IF c NOT IN ('A', 'P') THEN
                RAISE EXCEPTION 'ORA-01855: AM/A.M. ou PM/P.M. obrigatório';
            END IF;
            pm := c = 'P';
            i := i + 1;
            IF substr(t, i, 1) = '.' THEN
                i := i + 1;
            END IF;
            IF upper(substr(t, i, 1)) <> 'M' THEN
                RAISE EXCEPTION 'ORA-01855: AM/A.M. ou PM/P.M. obrigatório';
            END IF;
            i := i + 1;
            IF substr(t, i, 1) = '.' THEN
                i := i + 1;
            END IF;
        ELSE
            WHILE i <= n AND substr(t, i, 1) = ' ' LOOP
                i := i + 1;
            END LOOP;
            digits := substring(substr(t, i)
                                FROM '^[0-9]{1,' || CASE WHEN el IN ('YYYY', 'RRRR') THEN 4
                                                         ELSE 2 END || '}');
            IF digits IS NULL THEN
                IF i > n THEN
                    RAISE EXCEPTION 'ORA-01840: valor de entrada não é longo o suficiente para o formato de data';
                END IF;
                RAISE EXCEPTION 'ORA-01858: foi encontrado um caractere não numérico onde se esperava um numérico';
            END IF;
            i := i + char_length(digits);
            CASE el
                WHEN 'DD' THEN
                    d := digits::integer;
                WHEN 'MM' THEN
                    mo := digits::integer;
                    IF mo < 1 OR mo > 12 THEN
                        RAISE EXCEPTION 'ORA-01843: mês inválido';
                    END IF;
                WHEN 'YYYY', 'RRRR' THEN
                    y := digits::integer;
                WHEN 'YY' THEN
                    y := extract(year FROM current_date)::integer / 100 * 100 + digits::integer;
                WHEN 'RR' THEN
                    y := CASE WHEN digits::integer < 50 THEN 2000 ELSE 1900 END + digits::integer;
                WHEN 'HH24' THEN
                    hh := digits::integer;
                WHEN 'HH12', 'HH' THEN
                    hh := digits::integer;
                    h12 := true;
                WHEN 'MI' THEN
                    mi := digits::integer;
                ELSE
                    ss := digits::integer;
            END CASE;
        END IF;
    END LOOP;
    WHILE i <= n AND substr(t, i, 1) ~ '^\s$' LOOP
        i := i + 1;
    END LOOP;
    IF i <= n THEN
        RAISE EXCEPTION 'ORA-01830: a imagem do formato de data termina antes de converter toda a string de entrada';
    END IF;
    IF y < 1 OR y > 9999 THEN
        RAISE EXCEPTION 'ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0';
    END IF;
    IF h12 THEN
        IF hh < 1 OR hh > 12 THEN
            RAISE EXCEPTION 'ORA-01849: a hora deve estar entre 1 e 12';
        END IF;
        hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
    END IF;
    IF hh > 23 THEN
        RAISE EXCEPTION 'ORA-01850: a hora deve estar entre 0 e 23';
    END IF;
    IF mi > 59 THEN
        RAISE EXCEPTION 'ORA-01851: os minutos devem estar entre 0 e 59';
    END IF;
    IF ss > 59 THEN
        RAISE EXCEPTION 'ORA-01852: os segundos devem estar entre 0 e 59';
    END IF;
    IF d < 1 OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
        RAISE EXCEPTION 'ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês';
    END IF;
    RETURN make_timestamp(y, mo, d, hh, mi, ss);
END
$$;

-- TO_DATE without a mask: ISO text, or the session's short format DD/MM/YYYY with an
-- optional time.
CREATE OR REPLACE FUNCTION quira.ora_to_date(p_text text)
RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    t text := btrim(p_text, E' \t\r\n');
BEGIN
    IF t ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN
        t := replace(left(t, 19), 'T', ' ');
        RETURN quira.ora_to_date(t, CASE char_length(t) WHEN 10 THEN 'YYYY-MM-DD'
                                                        WHEN 16 THEN 'YYYY-MM-DD HH24:MI'
                                                        ELSE 'YYYY-MM-DD HH24:MI:SS' END);
    END IF;
    RETURN quira.ora_to_date(t, CASE WHEN char_length(t) > 10 THEN 'DD/MM/YYYY HH24:MI:SS'
                                     ELSE 'DD/MM/YYYY' END);
END
$$;

-- seq.NEXTVAL of a sequence that is not there fails as on Oracle. Called only when the name
-- finds nothing; STABLE, so that it is not run while the statement is planned.
CREATE OR REPLACE FUNCTION quira.ora_missing_sequence(p_name text) RETURNS regclass
LANGUAGE plpgsql STABLE
AS $$ BEGIN RAISE EXCEPTION 'ORA-02289: a sequência % não existe', p_name; END $$;
