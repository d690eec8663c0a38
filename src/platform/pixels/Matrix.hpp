#pragma once
// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.

#include <string>

#include "platform/core/Reflection.hpp"

namespace platform {

class Matrix : public Reflected {
    PLATFORM_REFLECTED(Matrix)
public:
    explicit Matrix(double a_ = 1, double b_ = 0, double c_ = 0, double d_ = 1, double tx_ = 0, double ty_ = 0)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    double a, b, c, d, tx, ty;

    void identity();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    // Radians; positive turns clockwise on screen (y points down).
    void rotate(double angle);
    // This transform followed by m.
    void concat(const Matrix& m);
    // Leaves a singular matrix unchanged and returns false.
    bool invert();
    void transformPoint(double x, double y, double& outX, double& outY) const;
    // Scales, rotation, then translation, as display objects compose them.
    void createBox(double scaleX, double scaleY, double rotation = 0, double x = 0, double y = 0);
    std::shared_ptr<Matrix> clone() const { return make<Matrix>(a, b, c, d, tx, ty); }
    bool operator==(const Matrix& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    std::string toString() const override;
};

}  // namespace platform
