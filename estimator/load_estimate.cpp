// The cooling-load model.
