// Placeholder: tests to follow.
