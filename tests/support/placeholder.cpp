// Test support library (fixtures for both engines live here).
namespace sstkez::testing {}
