#pragma once
// The windowed backend: an SDL window that shows the stage and feeds its
// input.
//
// The window is resizable and the stage follows its size in physical
// pixels (the drawable size, so a high-density screen gets a content scale
// factor above 1). With SDL's software renderer the stage is composited
// straight into the window's own pixels, which SDL then sends to the
// display: no copy of the frame on the way, and only the rectangles that
// changed are sent. Otherwise each composite is uploaded to a streaming
// texture (its changed rectangles) and drawn 1:1 (and so is a frame whose
// size the window's pixels do not have yet). Frames are paced by the main
// loop; between them the backend
// sleeps in SDL_WaitEventTimeout, so an idle window costs no busy core.
// F11 toggles full screen, Escape leaves it; closing the window ends the
// loop.
//
// The renderer is a setting, KALDORA_RENDERER: "software" (SDL's own, on
// the CPU), "accelerated" (the GPU's), or "auto" (the default): accelerated
// when the machine has a GPU device and its GL does not itself draw on the
// CPU, software otherwise. A machine without a GPU device never loads GL.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/input/Input.hpp"
#include "platform/backends/WindowOptions.hpp"

struct SDL_Cursor;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace platform {

class Stage;

// The runtime key code of an SDL key (and its scancode, for layouts whose
// letter keys give no ASCII letter); 0 for keys the runtime has no code for.
uint32_t runtimeKeyCode(int32_t sdlKeycode, int sdlScancode = 0);

// The system clipboard through SDL.
class SdlClipboard : public Clipboard {
public:
    std::string text() const override;
    void setText(const std::string& utf8) override;
};

enum class RendererChoice { Auto, Software, Accelerated };

// "auto", "software" or "accelerated"; none otherwise.
std::optional<RendererChoice> parseRendererChoice(std::string_view text);
// KALDORA_RENDERER from the lookup (auto when unset); an unknown value gives
// auto and a warning.
RendererChoice rendererChoiceFrom(const EnvironmentLookup& environment, std::string* warning = nullptr);
// The line of --help that describes the setting.
extern const char* const RENDERER_OPTION_HELP;

class SdlBackend : public Backend {
public:
    struct Options {
        WindowOptions window;
        std::string title = "Kaldora";
        // None: from KALDORA_RENDERER.
        std::optional<RendererChoice> renderer;
    };

    // Opens the window; raises std::runtime_error when SDL cannot.
    explicit SdlBackend(const Options& options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void attach(MainLoop& loop) override;
    double now() override;
    void pumpEvents(MainLoop& loop) override;
    cairo_surface_t* frameTarget(int width, int height) override;
    void present(cairo_surface_t* frame) override;
    void presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) override;
    void wait(double ms) override;

    bool fullscreen() const;
    void setFullscreen(bool on);
    // The SDL renderer drawing the window ("software" under plain Xvfb).
    std::string rendererName() const;
    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }

private:
    struct SdlDeleter {
        void operator()(SDL_Window* w) const;
        void operator()(SDL_Renderer* r) const;
        void operator()(SDL_Texture* t) const;
        void operator()(SDL_Cursor* c) const;
    };
    // SDL's video subsystem for as long as the backend lives.
    struct VideoSubsystem {
        VideoSubsystem();
        ~VideoSubsystem();
        static void refuseInvisibleDriver();
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    };

    void openWindow(const Options& options);
    void makeRenderer(RendererChoice choice, const Options& options);
    void handle(const SDL_Event& event, MainLoop& loop);
    void handleWindowEvent(const SDL_Event& event, MainLoop& loop);
    void handleKey(const SDL_Event& event, Input& input);
    void handleMouseButton(const SDL_Event& event, Input& input);
    void handleFinger(const SDL_Event& event, Input& input);
    void actOnRequests(MainLoop& loop, Input& input);
    void updateCursor(const Input& input);
    void updateTextInput(const Stage& stage, const Input& input);

    void updateStageGeometry(Stage& stage);
    void keepToShownPart(int& pixelWidth, int& pixelHeight, double scale);
    // Window coordinates (what SDL's mouse events carry) to stage coordinates.
    void stagePoint(const Input& input, double windowX, double windowY, double& stageX, double& stageY) const;
    double pixelsPerWindowUnit() const;
    bool ensureTexture(int width, int height);
    // The whole frame, or only the changed rectangles of it when the
    // texture holds the frame before.
    bool uploadToTexture(cairo_surface_t* frame, const std::vector<PixelRect>* changed = nullptr);
    void showFrame();
    // The window's own pixels as a cairo surface; false when their format
    // is not one cairo draws (the texture serves then).
    bool wrapWindowPixels();
    bool windowPixelsCurrent();
    void releaseWindowPixels();
    void dropStaleWindowPixels(MainLoop& loop);

    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlDeleter> texture_;
    std::unique_ptr<SDL_Cursor, SdlDeleter> arrowCursor_;
    std::unique_ptr<SDL_Cursor, SdlDeleter> handCursor_;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // The size of the top-left part of the renderer's output that the
    // window really shows when that is less than all of it, else 0 (see
    // updateStageGeometry).
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    // Whether frames may go straight into the window's pixels (the software
    // renderer draws the window).
    bool drawsOnWindowPixels_ = false;
    SDL_Surface* windowSurface_ = nullptr;      // SDL's, what windowPixels_ wraps
    cairo_surface_t* windowPixels_ = nullptr;  // ours
    bool shownFromWindowPixels_ = false;       // the last frame shown was drawn there
    SdlClipboard clipboard_;
    std::weak_ptr<Stage> stage_;
    bool handShown_ = false;
    bool textInputActive_ = false;
    std::optional<Box> textInputArea_;
    // Fingers down now; the first one down on an empty window drives the pointer.
    std::set<int64_t> fingers_;
    // The rectangles of the frame being sent, kept so a frame allocates nothing.
    std::vector<SDL_Rect> sentRects_;
};

}  // namespace platform
