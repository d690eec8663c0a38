/*
 * Does the arithmetic of a 2D affine transform kept in six doubles and describes the class for
 * reflection. Scaling and rotating build a small matrix and append it through concat, so they act
 * after what is already there and move the translation too. createBox and identity overwrite all
 * six values instead.
 */
#include "platform/pixels/Matrix.hpp"

#include <cmath>

namespace platform {

const ClassRecord& Matrix::staticClass() {
    static const ClassRecord& r = ClassBuilder<Matrix>("platform::Matrix")
                                      .field("a", &Matrix::a)
                                      .field("b", &Matrix::b)
                                      .field("c", &Matrix::c)
                                      .field("d", &Matrix::d)
                                      .field("tx", &Matrix::tx)
                                      .field("ty", &Matrix::ty)
                                      .constructor([](const Args& v) {
                                          // Arguments left out take the identity's values, 1 for a
                                          // and d and 0 for the rest.
                                          return make<Matrix>(v.get(0, 1.0), v.get(1, 0.0), v.get(2, 0.0),
                                                              v.get(3, 1.0), v.get(4, 0.0), v.get(5, 0.0));
                                      })
                                      .build();
    return r;
}

void Matrix::identity() { a = d = 1, b = c = tx = ty = 0; }

// A translation appended last touches only tx and ty, so no full concat is needed.
void Matrix::translate(double dx, double dy) { tx += dx, ty += dy; }

// The offset scales as well: with tx = 10, scale(2, 1) leaves tx = 20.
void Matrix::scale(double sx, double sy) { concat(Matrix(sx, 0, 0, sy, 0, 0)); }

void Matrix::rotate(double angle) {
    double cs = std::cos(angle), sn = std::sin(angle);
    concat(Matrix(cs, sn, -sn, cs, 0, 0));
}

// All six results are computed before any field is written, since later ones still need the old
// values; m may therefore be this same matrix.
void Matrix::concat(const Matrix& m) {
    double na = a * m.a + b * m.c;
    double nb = a * m.b + b * m.d;
    double nc = c * m.a + d * m.c;
    double nd = c * m.b + d * m.d;
    double ntx = tx * m.a + ty * m.c + m.tx;
    double nty = tx * m.b + ty * m.d + m.ty;
    a = na, b = nb, c = nc, d = nd, tx = ntx, ty = nty;
}

bool Matrix::invert() {
    double det = a * d - b * c;
    // A NaN determinant passes the zero test, so the finite test has to catch it.
    if (det == 0 || !std::isfinite(det)) return false;
    double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
    // The new offset undoes the old one through the inverted part: a = 2, d = 4, tx = 10 gives det
    // = 8, na = 0.5 and ntx = -5.
    double ntx = -(na * tx + nc * ty);
    double nty = -(nb * tx + nd * ty);
    a = na, b = nb, c = nc, d = nd, tx = ntx, ty = nty;
    return true;
}

void Matrix::transformPoint(double x, double y, double& outX, double& outY) const {
    outX = a * x + c * y + tx;
    outY = b * x + d * y + ty;
}

// Gives the same result as identity, scale, rotate and translate in that order, without the
// intermediate products.
void Matrix::createBox(double scaleX, double scaleY, double rotation, double x, double y) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    a = cs * scaleX, b = sn * scaleX, c = -sn * scaleY, d = cs * scaleY, tx = x, ty = y;
}

std::string Matrix::toString() const {
    return "(a=" + numberToText(a) + ", b=" + numberToText(b) + ", c=" + numberToText(c) + ", d=" +
           numberToText(d) + ", tx=" + numberToText(tx) + ", ty=" + numberToText(ty) + ")";
}

}  // namespace platform
