#pragma once

// The operation a level script's "FinishLevel" reaches on the application's kept board. Only
// the hidden-object boards have it: a board that does not implement this interface is left
// alone.

class FinishableBoard {
public:
    virtual ~FinishableBoard() = default;
    // Finishes the level when every layer of the board's level is idle, its task list reports
    // completion and its interface allows finishing; otherwise nothing.
    virtual void tryFinishLevel() = 0;
};
