// Placeholder: implementation to follow.
