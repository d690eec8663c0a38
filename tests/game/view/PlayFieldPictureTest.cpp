/*
 * The complete play field is rendered on the headless backend and judged by its pixels. By day,
 * the tests look for dark pixels around each place and member. At night, they compare the pixel at
 * each member's centre across three frames: only the dead visible, nobody visible, and everybody
 * visible. A frame has to run after each change, because the backend returns what was last drawn.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlayField.hpp"
#include "ViewFixture.hpp"
#include "platform/display/Shape.hpp"

namespace {

using view_testing::channel;

// The whole field by day and by night. With KALDORA_SCREENSHOT_DIR set the
// frames are also written there as PNG, to be looked at.
class PlayFieldPictureTest : public view_testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        scene = std::make_unique<test_support::PlayField>();
        stage().addChild(scene->field);
    }
    // Renders a frame even when no directory is set, so later pixel reads depend on this call. A
    // picture that cannot be written fails the test but lets it go on.
    void shoot(const std::string& name) {
        loop().runFrame();
        if (const char* dir = std::getenv("KALDORA_SCREENSHOT_DIR")) {
            EXPECT_TRUE(backend().writePng(std::string(dir) + "/" + name + ".png"));
        }
    }
    // Whether the picture shows at the entity's place: the ground there is
    // near white, each picture has dark outlines and colour.
    bool showsSomethingAround(double x, double y, int radius) {
        int dark = 0;
        for (int dy = -radius; dy <= radius; dy += 2)
            for (int dx = -radius; dx <= radius; dx += 2) {
                uint32_t p = backend().pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
                dark += channel(p, 8) < 120;
            }
        return dark > 3;
    }

    std::unique_ptr<test_support::PlayField> scene;
};

TEST_F(PlayFieldPictureTest, ByDayEveryPlaceAndMemberShows) {
    shoot("play-field-day");
    for (const auto& b : {std::pair{800, 100}, {550, 200}, {300, 100}, {400, 450}, {750, 400}})
        EXPECT_TRUE(showsSomethingAround(b.first, b.second, 16)) << b.first << ", " << b.second;
    for (const auto& m : scene->members)
        EXPECT_TRUE(showsSomethingAround(m->x(), m->y(), 8)) << m->playerName();
}

TEST_F(PlayFieldPictureTest, AtNightOnlyTheGravesShow) {
    auto mask = platform::make<platform::Shape>();
    mask->graphics()->beginFill(0x000000, 0.6);
    mask->graphics()->drawRect(0, 0, view_testing::STAGE_WIDTH, view_testing::STAGE_HEIGHT);
    // Added after the field, so it lies on top and darkens everything below it. It stays for all
    // three frames, which keeps their pixels comparable.
    stage().addChild(mask);
    for (int i : {2, 5, 7}) scene->members[i]->member()->roolDeath(1);
    for (const auto& m : scene->members) m->setVisible(!m->isAlive());
    // The deaths were applied to the models, and this update lets the views change to their graves
    // before the picture is taken.
    scene->field->update(0.1);
    shoot("play-field-night");
    auto centres = [&] {
        std::vector<uint32_t> out;
        for (const auto& m : scene->members)
            out.push_back(backend().pixel(static_cast<int>(m->x()), static_cast<int>(m->y())));
        return out;
    };
    // The test changes nothing but visibility between the three samples. A hidden living member
    // must match the empty field, and a grave must match the frame where all are shown.
    auto night = centres();
    for (const auto& m : scene->members) m->setVisible(false);
    loop().runFrame();
    auto nobody = centres();
    for (const auto& m : scene->members) m->setVisible(true);
    loop().runFrame();
    auto everybody = centres();
    for (size_t i = 0; i < scene->members.size(); ++i) {
        const auto& m = scene->members[i];
        EXPECT_EQ(m->showsGrave(), !m->isAlive()) << i;
        EXPECT_NE(everybody[i], nobody[i]) << i;  // each one's picture covers his centre
        if (m->isAlive()) {
            EXPECT_EQ(night[i], nobody[i]) << i;
        } else {
            EXPECT_EQ(night[i], everybody[i]) << i;
        }
    }
}

}  // namespace
