#pragma once

// What the server forbids the user of this database session: inserting, changing and
// deleting rows. Only the value 1 forbids; an empty value or any other number does not.
struct TUserRestrictions {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the session's restrictions afresh through a short-lived query on Data_Base.
TUserRestrictions LeRestricoes();
