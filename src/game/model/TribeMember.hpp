#pragma once
// The rule state of one tribe member: his name, action string, hidden food,
// death chance and life. Display-free; the member's view wraps it and adds
// the picture and the name tag.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace model {

class GameContext;

class TribeMember {
public:
    explicit TribeMember(std::string playerName = "", std::string_view actions = "");
    TribeMember(const TribeMember&) = delete;
    TribeMember& operator=(const TribeMember&) = delete;

    const std::string& playerName() const { return _playerName; }
    void setPlayerName(std::string name) { _playerName = std::move(name); }
    bool isAlive() const { return _isAlive; }

    // The action string, one character per entry. A stored string from
    // elsewhere may hold any character; each one, however many bytes, is one
    // code.
    void setActions(std::string_view text);
    std::string getActions() const;
    // The code for a position, read cyclically; "" when the string is empty.
    const std::string& actionAt(int position) const;
    // Writes one code at a position, growing the string with missing codes
    // ("") up to it.
    void writeAction(int position, std::string_view code);

    // Eats a share of the morning's food, topping it up from his hidden food;
    // a short meal raises his death chance and rolls for his death.
    void ate(double share);
    // Rolls for his death with the given chance; true while he lives. A dead
    // member stays dead and draws nothing.
    bool roolDeath(double chance);

    // The game he is in, or none; without one he rolls on the platform's
    // random source and counts day index 0.
    void joinGame(GameContext* game) { _game = game; }
    GameContext* game() const { return _game; }

    std::vector<std::string> actions;
    double food = 0;         // hidden in his house
    double deathChance = 0;  // only ever grows
    int liveDays = 1;        // set at his death: the day index + 1

private:
    void die();

    std::string _playerName;
    bool _isAlive = true;
    GameContext* _game = nullptr;
};

}  // namespace model
