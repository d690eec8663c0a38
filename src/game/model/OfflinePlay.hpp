#pragma once
// A game without the leaderboard service (--offline): the tribe is the hero
// and built-in members, and at the end the story says the score could not
// be saved and gives the continue button back, as when the service cannot
// be reached, so the farewell leads on to the next game.

namespace model {

class GameObserver;
class SurvivalGame;

// Sets up the end and starts the game; the game and the screen must outlive
// each other's use here (the screen owns the game).
void playOffline(SurvivalGame& game, GameObserver& screen);

}  // namespace model
