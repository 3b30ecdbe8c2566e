// The window definitions live in the resources of this library.
