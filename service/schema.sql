-- SDSLocation.db: made outside the service, which only inserts rows.
-- The column name longtitude is spelled so on purpose: readers rely on it.
CREATE TABLE IF NOT EXISTS messq (
    message TEXT,
    fromwho TEXT,
    time TEXT
);

CREATE TABLE IF NOT EXISTS locations (
    PDU_type INTEGER,
    time_elapsed INTEGER,
    longtitude INTEGER,
    latitude INTEGER,
    position_error INTEGER,
    horizontal_velocity INTEGER,
    direction_travel INTEGER,
    additional_data INTEGER,
    reason_sending INTEGER,
    user_defined_data INTEGER,
    fromwho TEXT,
    time TEXT
);
