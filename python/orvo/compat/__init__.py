"""Layers that let scripts written for other evaluators run on orvo."""
