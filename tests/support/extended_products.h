// The signs of a product of two doubles as an extended type forms it: the
// reference that the halving's reading of the signs from the factors is
// checked against, and what the x87 vectors record.
#ifndef NIBUNHOU_TESTS_EXTENDED_PRODUCTS_H
#define NIBUNHOU_TESTS_EXTENDED_PRODUCTS_H

template <typename Extended>
bool extended_product_is_zero(double a, double b) { return Extended(a) * b == Extended(0.0); }

template <typename Extended>
bool extended_product_is_positive(double a, double b) { return Extended(a) * b > Extended(0.0); }

template <typename Extended>
bool extended_product_is_negative(double a, double b) { return Extended(a) * b < Extended(0.0); }

#endif
