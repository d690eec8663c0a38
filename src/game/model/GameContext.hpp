#pragma once
// What a tribe member reads from the game he belongs to: the day index for
// his death record, the random source for his death rolls, and whom to tell
// that he died. The game owns its members; a member only points back, and
// the game clears that pointer when it lets him go.

namespace model {

class TribeMember;

class GameContext {
public:
    virtual int dayIndex() const = 0;
    // The next uniform real in [0, 1).
    virtual double drawRandom() = 0;
    virtual void memberDied(const TribeMember& member) = 0;

protected:
    ~GameContext() = default;
};

}  // namespace model
