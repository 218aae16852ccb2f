// The program's polynomial: f in this build's extended type.
#include "polynomial.h"

#include "extended.h"

double f(double x) { return polynomial<extended>(x); }
